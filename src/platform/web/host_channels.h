#pragma once

#include <cstddef>

// Input that the host hands in, by channel: a channel is what a descriptor is to the
// web's input source. Standard input is channel STANDARD_INPUT_DESCRIPTOR, which the
// loader feeds with the page's messages or node's standard input; tests open others.

// A new channel's number: above every descriptor the module's file system gives out.
int openHostChannel();

// Appends bytes to what the channel will hand out; after its end they are dropped.
void feedHostChannel(int channel, const char* bytes, std::size_t size);

// Nothing more will come: once the bytes fed are read, reads report the end.
void endHostChannel(int channel);

// Forgets the channel; its number then reads as an ended one.
void closeHostChannel(int channel);
