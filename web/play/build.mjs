// Bundles the page into static files: index.html, play.js and play.css, with the
// engine's two builds beside them in engine/threaded and engine/single.
//
//   node build.mjs [--out DIR] [--threaded DIR] [--single DIR]
//
// The engine's folders default to the npm package's dist/ (web/dist), which the web
// preset's build fills; a build that is missing is left out, and the page then says
// so.
import { build } from "esbuild";
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, "../..");
const DEFAULTS = {
  out: join(here, "dist"),
  threaded: join(top, "web/dist"),
  single: join(top, "web/dist/single"),
};
// The loader, its module, and for threads the loader of each thread.
const ENGINE_FILES = /^quorvel(\.worker)?\.(js|wasm)$/;

export async function buildPage(folders = {}) {
  const { out, threaded, single } = { ...DEFAULTS, ...folders };
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  await build({
    entryPoints: [join(here, "src/play.js"), join(here, "src/play.css")],
    bundle: true,
    minify: true,
    format: "iife",
    target: "es2022",
    outdir: out,
    logLevel: "warning",
    loader: { ".svg": "dataurl", ".png": "dataurl" },
  });
  copyFileSync(join(here, "src/index.html"), join(out, "index.html"));
  const flavours = {};
  for (const [flavour, from] of Object.entries({ threaded, single })) {
    const files = existsSync(from) ? readdirSync(from).filter((name) => ENGINE_FILES.test(name)) : [];
    flavours[flavour] = files.length > 0;
    if (!files.length) continue;
    mkdirSync(join(out, "engine", flavour), { recursive: true });
    for (const name of files) copyFileSync(join(from, name), join(out, "engine", flavour, name));
  }
  return { out, flavours };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { values } = parseArgs({
    options: { out: { type: "string" }, threaded: { type: "string" }, single: { type: "string" } },
  });
  const { out, flavours } = await buildPage(values);
  for (const [flavour, present] of Object.entries(flavours)) {
    if (!present) console.warn(`no ${flavour} engine build found: the page cannot run that one`);
  }
  console.log(`the page is in ${out}`);
}
