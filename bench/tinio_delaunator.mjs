// Times delaunator's triangulation of a point file (x, y float64 pairs) written by
// tinio_bench; reading the file is not timed. Prints one JSON line: wall and CPU seconds of
// the triangulation, its triangle count and the process's peak resident memory in MB.
// Usage: node tinio_delaunator.mjs DELAUNATOR_DIR POINT_FILE
//   DELAUNATOR_DIR: where `npm install delaunator@5` was run (holds node_modules/delaunator).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [dir, file] = process.argv.slice(2);
const Delaunator = (await import(pathToFileURL(join(dir, "node_modules", "delaunator", "index.js")))).default;
const bytes = readFileSync(file);
const coords = new Float64Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 8);
const c0 = process.cpuUsage();
const t0 = process.hrtime.bigint();
const d = new Delaunator(coords);
const wall = Number(process.hrtime.bigint() - t0) * 1e-9;
const c = process.cpuUsage(c0);
console.log(JSON.stringify({
  wall_s: wall,
  cpu_s: (c.user + c.system) * 1e-6,
  triangles: d.triangles.length / 3,
  peak_MB: process.resourceUsage().maxRSS / 1024,
}));
