#!/usr/bin/env node
// Quorvel under node: standard input and output, the working directory's log.txt and
// the environment, as the native program has them. The threaded build when it is
// there, which node always can run; else the single-threaded one.
"use strict";
const fs = require("fs");
const path = require("path");

const dist = path.join(__dirname, "..", "dist");
const flavours = ["quorvel.js", path.join("single", "quorvel.js")].map((name) => path.join(dist, name));
const loader = flavours.find((file) => fs.existsSync(file));
if (!loader) {
  process.stderr.write(`quorvel: no build in ${dist}: run cmake --preset web && cmake --build --preset web\n`);
  process.exit(1);
}
require(loader);
