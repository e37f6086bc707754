# What differs between the packages cpack makes from one build. A Debian package
# installs below /usr; a tarball holds the tree below a prefix of the user's choosing
# (games/quorvel, share/man/man6, share/doc/quorvel), to run where it is unpacked or
# to copy into /usr/local or ~/.local.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
