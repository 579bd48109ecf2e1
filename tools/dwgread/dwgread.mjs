// Reads one DWG file with LibreDWG (WebAssembly) and writes its layers, blocks
// and model-space entities as one JSON object on standard output.
// Exit codes: 0 read, 2 not readable as a drawing, 1 usage or other failure.
// Messages on standard error are for the log only; the caller shows its own.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LibreDwg } from '@mlightcad/libredwg-web';

const path = process.argv[2];
if (!path || process.argv.length !== 3) {
  process.stderr.write('usage: dwgread FILE.dwg\n');
  process.exit(1);
}

let bytes;
try {
  bytes = readFileSync(path);
} catch (e) {
  process.stderr.write(`cannot read: ${e.code || e.message}\n`);
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const wasmDir = join(here, 'node_modules', '@mlightcad', 'libredwg-web', 'wasm') + '/';

// Only what the import uses goes out; the rest of the database stays here.
const keep = [
  'type', 'layer', 'colorIndex', 'color', 'lineType', 'thickness',
  'startPoint', 'endPoint', 'center', 'radius', 'startAngle', 'endAngle',
  'majorAxisEndPoint', 'axisRatio', 'extrusionDirection',
  'corner1', 'corner2', 'corner3', 'corner4',
  'vertices', 'flag', 'flags', 'closed',
  'text', 'insertionPoint', 'rotation', 'textHeight', 'height', 'startPoint',
  'name', 'xScale', 'yScale', 'zScale', 'columnCount', 'rowCount', 'columnSpacing', 'rowSpacing',
  'attribs', 'x', 'y', 'z', 'bulge', 'isInPaperSpace', 'isVisible', 'direction',
];

function slim(value) {
  if (Array.isArray(value)) return value.map(slim);
  if (value === null || typeof value !== 'object') return value;
  const out = {};
  for (const k of keep) {
    if (value[k] !== undefined) out[k] = slim(value[k]);
  }
  return out;
}

try {
  const libredwg = await LibreDwg.create(wasmDir);
  // The raw reader gives LibreDWG's error code: 128 and above is a critical
  // error (not a drawing, a version it refuses, damage it cannot pass over).
  const wasm = libredwg.wasmInstance;
  wasm.FS.writeFile('in.dwg', new Uint8Array(bytes));
  const result = wasm.dwg_read_file('in.dwg');
  wasm.FS.unlink('in.dwg');
  const dwg = result.data;
  if (result.error >= 128 || !dwg) {
    process.stderr.write(`not readable: error ${result.error}\n`);
    process.exit(2);
  }
  const db = libredwg.convert(dwg);
  const out = {
    partial: result.error !== 0,
    version: db.header?.ACADVER ?? '',
    codepage: db.header?.DWGCODEPAGE ?? '',
    layers: (db.tables.LAYER?.entries ?? []).map((l) => ({
      name: l.name, colorIndex: l.colorIndex, color: l.color, lineType: l.lineType,
    })),
    blocks: (db.tables.BLOCK_RECORD?.entries ?? []).map((b) => ({
      name: b.name, basePoint: b.basePoint, entities: slim(b.entities ?? []),
    })),
    entities: slim(db.entities ?? []),
  };
  libredwg.dwg_free(dwg);
  // Exit only once the pipe has taken everything: an early exit cuts the output at 64 KB.
  process.stdout.write(JSON.stringify(out), () => process.exit(0));
} catch (e) {
  process.stderr.write(`failed: ${e && e.message ? e.message : e}\n`);
  process.exit(2);
}
