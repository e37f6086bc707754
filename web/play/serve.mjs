// Serves the built page (dist/) on http://127.0.0.1:8080, cross-origin isolated
// (COOP same-origin, COEP require-corp) so that the threaded engine runs.
//
//   node serve.mjs [--dir DIR] [--port N] [--no-isolation]
//
// Without isolation the page runs the single-threaded engine, as on any static host.
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, normalize, sep } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

const ISOLATION = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
};

// Resolves with the server once it listens; port 0 takes a free one.
export function servePage({ dir, port = 8080, isolated = true, host = "127.0.0.1" }) {
  const root = normalize(dir);
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://here").pathname);
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) return fail(response, 403);
    try {
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      statSync(file);
    } catch {
      return fail(response, 404);
    }
    response.writeHead(200, {
      "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      "Cache-Control": "no-cache",
      ...(isolated ? ISOLATION : {}),
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

function fail(response, status) {
  response.writeHead(status, { "Content-Type": "text/plain" });
  response.end(`${status}\n`);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const here = dirname(fileURLToPath(import.meta.url));
  const { values } = parseArgs({
    options: {
      dir: { type: "string", default: join(here, "dist") },
      port: { type: "string", default: "8080" },
      "no-isolation": { type: "boolean", default: false },
    },
  });
  const isolated = !values["no-isolation"];
  const server = await servePage({ dir: values.dir, port: Number(values.port), isolated });
  const { port } = server.address();
  console.log(`Quorvel's page: http://127.0.0.1:${port}/` +
              (isolated ? " (cross-origin isolated: the threaded engine)" : " (the single-threaded engine)"));
}
