// Reads one DWG file with LibreDWG (WebAssembly) and writes its layers, blocks
// and model-space entities as one JSON object on standard output.
// Exit codes: 0 read, 2 not readable as a drawing, 1 usage or other failure.
// Messages on standard error are for the log only; the caller shows its own.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const path = process.argv[2];
if (!path || process.argv.length !== 3) {
  process.stderr.write('usage: dwgread FILE.dwg\n');
  process.exit(1);
}

// The 9.5 MB module compiles on V8's worker threads while this thread loads
// the package's JavaScript; handing the bytes over directly saves the copy
// the package's own loader makes.
const here = dirname(fileURLToPath(import.meta.url));
const packageDir = join(here, 'node_modules', '@mlightcad', 'libredwg-web');
let compiled;
try {
  compiled = WebAssembly.compile(readFileSync(join(packageDir, 'wasm', 'libredwg-web.wasm')));
} catch (e) {
  compiled = Promise.reject(e);
}
compiled.catch(() => {});
const { LibreDwg, createModule, Dwg_Object_Type: Type, Dwg_Object_Supertype: Supertype } =
  await import('@mlightcad/libredwg-web');

let bytes;
try {
  bytes = readFileSync(path);
} catch (e) {
  process.stderr.write(`cannot read: ${e.code || e.message}\n`);
  process.exit(2);
}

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
  'attachmentPoint', 'lineSpacing',
];

// The package's converter turns every object of the database into JavaScript
// (dictionaries, extended records, styles, all header variables, the preview
// image, each entity's extended data). Seen through this view it finds only
// the tables the import reads and the two header variables it sends; its
// entities are converted as ever, less their extended data.
function tablesOnly(libredwg, wasm) {
  const wanted = new Set([Type.DWG_TYPE_LAYER, Type.DWG_TYPE_LTYPE, Type.DWG_TYPE_BLOCK_HEADER]);
  return Object.create(libredwg, {
    dwg_object_get_supertype: {
      value(obj) {
        const supertype = wasm.dwg_object_get_supertype(obj);
        return supertype === Supertype.DWG_SUPERTYPE_OBJECT && !wanted.has(wasm.dwg_object_get_fixedtype(obj))
          ? -1 : supertype;
      },
    },
    dwg_dynapi_header_data: {
      value(data, name) {
        return name === 'ACADVER' || name === 'DWGCODEPAGE'
          ? LibreDwg.prototype.dwg_dynapi_header_data.call(this, data, name) : undefined;
      },
    },
    dwg_bmp: { value: () => undefined },
    dwg_object_entity_get_xdata: { value: () => undefined },
  });
}

// A block as {"name":…,"basePoint":…,"entities":[…]}, its entities cut down to the kept fields.
function blockJson(b) {
  const head = JSON.stringify({ name: b.name, basePoint: b.basePoint });
  return `${head.length > 2 ? `${head.slice(0, -1)},` : '{'}"entities":${JSON.stringify(b.entities ?? [], keep)}}`;
}

try {
  const module = await compiled;
  const wasm = await createModule({
    instantiateWasm: (imports, receive) => receive(new WebAssembly.Instance(module, imports), module),
  });
  const libredwg = LibreDwg.createByWasmInstance(wasm);
  // The raw reader gives LibreDWG's error code: 128 and above is a critical
  // error (not a drawing, a version it refuses, damage it cannot pass over).
  wasm.FS.writeFile('in.dwg', bytes);
  const result = wasm.dwg_read_file('in.dwg');
  wasm.FS.unlink('in.dwg');
  const dwg = result.data;
  if (result.error >= 128 || !dwg) {
    process.stderr.write(`not readable: error ${result.error}\n`);
    process.exit(2);
  }
  // The drawing's memory goes with the process; freeing it first only costs time.
  const db = LibreDwg.prototype.convert.call(tablesOnly(libredwg, wasm), dwg);
  const layers = (db.tables.LAYER?.entries ?? []).map((l) => ({
    name: l.name, colorIndex: l.colorIndex, color: l.color, lineType: l.lineType,
  }));
  const json = `{"partial":${result.error !== 0},"version":${JSON.stringify(db.header?.ACADVER ?? '')}` +
    `,"codepage":${JSON.stringify(db.header?.DWGCODEPAGE ?? '')},"layers":${JSON.stringify(layers)}` +
    `,"blocks":[${(db.tables.BLOCK_RECORD?.entries ?? []).map(blockJson).join(',')}]` +
    `,"entities":${JSON.stringify(db.entities ?? [], keep)}}\n`;
  // The closing line feed tells the caller the object is whole (it parses while
  // this process exits). Exit only once the pipe has taken everything: an early
  // exit cuts the output at 64 KB.
  process.stdout.write(json, () => process.exit(0));
} catch (e) {
  process.stderr.write(`failed: ${e && e.message ? e.message : e}\n`);
  process.exit(2);
}
