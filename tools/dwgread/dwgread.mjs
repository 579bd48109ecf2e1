// Reads one DWG file with LibreDWG (WebAssembly) and writes its layers, blocks
// and model-space entities as one JSON object on standard output.
// Exit codes: 0 read, 2 not readable as a drawing, 3 the installed LibreDWG
// package is not the version this script reads, 1 usage or other failure.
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

// What this script reads of the package (its converter's field names, the
// drawing's structures behind the dynamic API) is that of the version pinned
// in package.json; another build reads wrong values without failing.
const pinned = JSON.parse(readFileSync(join(here, 'package.json'), 'utf8')).dependencies['@mlightcad/libredwg-web'];
let installed;
try {
  installed = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8')).version;
} catch {
  installed = 'none';
}
if (installed !== pinned) {
  process.stderr.write(`libredwg-web ${installed}, expected ${pinned}\n`);
  process.exit(3);
}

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
// The fields by the kind that needs them, one entry a kind (names nest: a
// vertex's x, y and bulge pass under any entity that has vertices).
const fields = {
  common: ['type', 'layer', 'colorIndex', 'color', 'lineType', 'lineweight', 'thickness', 'isInPaperSpace', 'isVisible',
    'extrusionDirection', 'flag', 'flags', 'closed', 'x', 'y', 'z'],

  line: ['startPoint', 'endPoint'],

  point: ['position'],

  arcAndCircle: ['center', 'radius', 'startAngle', 'endAngle'],

  ellipse: ['center', 'majorAxisEndPoint', 'axisRatio', 'startAngle', 'endAngle'],

  solidTraceFace: ['corner1', 'corner2', 'corner3', 'corner4'],

  polyline: ['vertices', 'bulge'],

  text: ['text', 'startPoint', 'endPoint', 'rotation', 'textHeight', 'height', 'halign', 'valign', 'generationFlag'],

  mtext: ['text', 'insertionPoint', 'textHeight', 'direction', 'attachmentPoint', 'lineSpacing'],

  insert: ['name', 'insertionPoint', 'rotation', 'xScale', 'yScale', 'zScale', 'columnCount', 'rowCount',
    'columnSpacing', 'rowSpacing', 'attribs'],

  dimension: ['name'],

  attribute: ['tag'],

  leader: ['vertices', 'isArrowheadEnabled', 'isSpline', 'textHeight'],

  multiLeader: ['leaderSections', 'leaderLines', 'lastLeaderLinePoint', 'doglegVector', 'doglegLength',
    'arrowheadSize', 'hasMText', 'textContent', 'textAnchor', 'textDirection', 'textAttachmentPoint',
    'textLineSpacingFactor', 'textHeight'],

  // A table names its block by handle; a block's entities name it so as their owner.
  table: ['startPoint', 'blockRecordHandle', 'ownerBlockRecordSoftId'],

  tolerance: ['text', 'insertionPoint', 'xAxisDirection'],

  // A multi-leader's block: the block record's handle, its placement and the
  // values of its attribute definitions, each by tag (see definitionTags).
  multiLeaderBlock: ['blockContent', 'blockContentId', 'position', 'scale', 'rotation', 'color', 'blockAttributes'],

  // Each vertex's miter and element parameters; the style is added here (see mlineStyles).
  mline: ['vertex', 'miterDirection', 'lines', 'segmentParams', 'mlineStyle', 'fillColorIndex', 'elements',
    'offset'],

  spline: ['degree', 'knots', 'weights', 'controlPoints', 'fitPoints', 'startTangent', 'endTangent'],
  hatch: ['solidFill', 'hatchStyle', 'boundaryPaths', 'boundaryPathTypeFlag', 'vertices', 'bulge', 'edges', 'start',
    'end', 'center', 'radius', 'startAngle', 'endAngle', 'isCCW', 'lengthOfMinorAxis', 'degree', 'isRational',
    'isPeriodic', 'knots', 'controlPoints', 'w', 'fitDatum', 'startTangent', 'endTangent', 'definitionLines',
    'angle', 'base', 'offset', 'dashLengths'],
};
const keep = [...new Set(Object.values(fields).flat())];

// The package's converter turns every object of the database into JavaScript
// (dictionaries, extended records, styles, all header variables, the preview
// image, each entity's extended data). Seen through this view it finds only
// the tables the import reads and the two header variables it sends; its
// entities are converted as ever, less their extended data. The view also
// names the block of an insert or dimension older than R13, and converts a TRACE (which
// the converter passes over) as the SOLID it is drawn as, remembering its
// handle so that the entity is named TRACE after all (see traces).
function tablesOnly(libredwg, wasm, dwg, beforeR13, narrowTexts, traces, renames) {
  const wanted = new Set([Type.DWG_TYPE_LAYER, Type.DWG_TYPE_LTYPE, Type.DWG_TYPE_BLOCK_HEADER]);
  let blockNames;
  const taken = new Set();
  const blockName = (index) => {
    if (!blockNames) {
      blockNames = [];
      const count = libredwg.dwg_get_num_objects(dwg);
      for (let i = 0; i < count; ++i) {
        const obj = libredwg.dwg_get_object(dwg, i);
        if (wasm.dwg_object_get_fixedtype(obj) !== Type.DWG_TYPE_BLOCK_HEADER) continue;
        const name = libredwg.dwg_dynapi_entity_data(libredwg.dwg_object_to_object_tio(obj), 'name') ?? '';
        // LibreDWG makes the two spaces' records; the file's table holds the others.
        if (isSpace(name)) continue;
        // Old files name every dimension's block "*D": each gets a name of its own.
        let unique = name;
        for (let k = 2; taken.has(unique.toUpperCase()); ++k) unique = `${name}|${k}`;
        taken.add(unique.toUpperCase());
        blockNames.push(unique);
      }
    }
    return blockNames[index] ?? '';
  };
  // The converted block records get the names the references were given.
  renames.push((records) => {
    const own = records.filter((b) => !isSpace(b.name ?? ''));
    if (blockNames && own.length === blockNames.length) own.forEach((b, i) => { b.name = blockNames[i]; });
  });
  // A reference's block by its place in the block table: files older than R13
  // name the block of an insert or a dimension so, and LibreDWG keeps that
  // place in the reference (its r11_idx), which the converter does not read.
  const indexedBlock = (entity, field) => {
    if (!beforeR13) return '';
    const ref = LibreDwg.prototype.dwg_dynapi_entity_data.call(libredwg, entity, field);
    return ref ? blockName(wasm.dwg_object_ref(ref).r11_idx) : '';
  };
  return Object.create(libredwg, {
    dwg_object_get_supertype: {
      value(obj) {
        const supertype = wasm.dwg_object_get_supertype(obj);
        return supertype === Supertype.DWG_SUPERTYPE_OBJECT && !wanted.has(wasm.dwg_object_get_fixedtype(obj))
          ? -1 : supertype;
      },
    },
    dwg_object_get_fixedtype: {
      value(obj) {
        const type = wasm.dwg_object_get_fixedtype(obj);
        if (type !== Type.DWG_TYPE_TRACE) return type;
        traces.add(handleOf(libredwg, obj));
        return Type.DWG_TYPE_SOLID;
      },
    },
    dwg_dynapi_entity_data: {
      value(entity, field) {
        const value = LibreDwg.prototype.dwg_dynapi_entity_data.call(this, entity, field);
        return field === 'block_name' && !value ? indexedBlock(entity, 'block_header') : value;
      },
    },
    // A dimension's block.
    dwg_entity_get_block_name: {
      value(entity, field) {
        let name;
        try {
          name = LibreDwg.prototype.dwg_entity_get_block_name.call(this, entity, field);
        } catch {
          name = undefined;
        }
        return name || indexedBlock(entity, field);
      },
    },
    dwg_dynapi_header_data: {
      value(data, name) {
        return name === 'ACADVER' || name === 'DWGCODEPAGE'
          ? LibreDwg.prototype.dwg_dynapi_header_data.call(this, data, name) : undefined;
      },
    },
    // A multileader's text in a file before R2007 is a string of the file's
    // code page, which the package reads as UTF-16 (pairs of its bytes as
    // one character): it is decoded from its bytes as the other texts are.
    dwg_dynapi_subclass_value: {
      value(ptr, subclass, field) {
        if (!narrowTexts || subclass !== 'MLEADER_Content_MText' || field !== 'default_text')
          return LibreDwg.prototype.dwg_dynapi_subclass_value.call(this, ptr, subclass, field);
        const at = wasm.HEAPU32[(ptr + libredwg.dwg_dynapi_subclass_field_offset(subclass, field)) >> 2];
        const end = at ? wasm.HEAPU8.indexOf(0, at) : 0;
        return { success: true, data: at ? this.decoder.decode(wasm.HEAPU8.subarray(at, end)) : '' };
      },
    },
    dwg_bmp: { value: () => undefined },
    dwg_object_entity_get_xdata: { value: () => undefined },
  });
}

// R13 and later write "AC1012" and up.
function beforeR13(bytes) {
  const version = /^AC10(\d\d)/.exec(String.fromCharCode(...bytes.subarray(0, 6)));
  return !version || Number(version[1]) < 12;
}

function isSpace(name) {
  return /^\*(MODEL|PAPER)_SPACE/i.test(name);
}

// An entity's handle as the converter writes it.
function handleOf(libredwg, obj) {
  return libredwg.dwg_object_entity_get_handle_object(libredwg.dwg_object_to_entity(obj)).value
    .toString(16).toUpperCase();
}

// The SOLIDs that were TRACEs get their own type back.
function nameTraces(entities, traces) {
  if (traces.size === 0) return;
  for (const e of entities ?? []) {
    if (e.type === 'SOLID' && traces.has(e.handle)) e.type = 'TRACE';
  }
}

// A colour (CMC) as an index 0-256 and a true colour (0xRRGGBB) when it has
// one; files of R2004 and later give its kind in the method or the high byte.
function cmcColor(c) {
  const kind = c?.method || ((c?.rgb >>> 24) & 0xff);
  if (kind === 0xc0) return { colorIndex: 256 };
  if (kind === 0xc1) return { colorIndex: 0 };
  if (kind === 0xc2) return { colorIndex: 256, color: c.rgb & 0xffffff };
  if (kind === 0xc3) return { colorIndex: c.rgb & 0xff };
  return { colorIndex: c?.index ?? 256 };
}

// Each MLINE gets its style (the package's converter leaves it out): flags,
// fill colour and elements with offset, colour and line type. Files before
// R2018 give an element's line type by its place in the table, of which only
// BYLAYER, BYBLOCK and CONTINUOUS are named here (others draw solid).
function mlineStyles(libredwg, wasm, dwg, entityLists, r2018) {
  const mlines = entityLists.flatMap((list) => (list ?? []).filter((e) => e.type === 'MLINE'));
  if (mlines.length === 0) return;
  const styles = new Map();
  const styleOf = new Map();
  const count = libredwg.dwg_get_num_objects(dwg);
  for (let i = 0; i < count; ++i) {
    const obj = libredwg.dwg_get_object(dwg, i);
    const type = wasm.dwg_object_get_fixedtype(obj);
    if (type === Type.DWG_TYPE_MLINE) {
      const handle = handleOf(libredwg, obj);
      const ref = libredwg.dwg_dynapi_entity_data(libredwg.dwg_object_to_entity_tio(obj), 'mlinestyle');
      if (ref) styleOf.set(handle, String(libredwg.dwg_ref_get_absref(ref)));
    } else if (type === Type.DWG_TYPE_MLINESTYLE) {
      const tio = libredwg.dwg_object_to_object_tio(obj);
      const field = (name) => libredwg.dwg_dynapi_entity_data(tio, name);
      const lines = field('lines');
      const size = libredwg.dwg_dynapi_subclass_size('MLINESTYLE_line');
      const line = (k, name) => libredwg.dwg_dynapi_subclass_data(lines + k * size, 'MLINESTYLE_line', name);
      const elements = [];
      for (let k = 0; k < (field('num_lines') ?? 0); ++k) {
        const lt = line(k, 'lt.ltype');
        let lineType = '';
        if (r2018) {
          try { lineType = lt ? libredwg.dwg_ref_get_object_name(lt) ?? '' : ''; } catch { lineType = ''; }
        } else {
          lineType = { 32767: 'BYLAYER', 32766: 'BYBLOCK', 0: 'CONTINUOUS' }[lt & 0xffff] ?? '';
        }
        elements.push({ offset: line(k, 'offset'), ...cmcColor(line(k, 'color')), lineType });
      }
      styles.set(String(libredwg.dwg_obj_get_handle_value(obj)), {
        flags: field('flag'), fillColorIndex: cmcColor(field('fill_color')).colorIndex, elements,
      });
    }
  }
  for (const e of mlines) e.mlineStyle = styles.get(styleOf.get(e.handle));
}

// Each value a multi-leader gives an attribute definition of its block names
// the definition by handle, which the output leaves out: it gets the
// definition's tag instead (values of definitions not found go).
function definitionTags(entityLists) {
  const all = entityLists.flatMap((list) => list ?? []);
  const leaders = all.filter((e) => e.type === 'MULTILEADER' && e.blockAttributes);
  if (leaders.length === 0) return;
  const tags = new Map(all.filter((e) => e.type === 'ATTDEF').map((e) => [e.handle, e.tag]));
  for (const e of leaders) {
    e.blockAttributes = e.blockAttributes.filter((a) => tags.has(a.id)).map((a) => ({ tag: tags.get(a.id), text: a.text }));
  }
}

// Files of R1.x keep a block's definition among the drawing's entities,
// between its BLOCK and ENDBLK, which LibreDWG reads as entities of model
// space with no block record: they become the block, out of model space.
function inlineBlocks(libredwg, wasm, dwg, db) {
  const records = db.tables.BLOCK_RECORD?.entries;
  if (!records) return;
  const known = new Set(records.map((b) => (b.name ?? '').toUpperCase()));
  const owner = new Map();  // entity handle -> its block
  let block = null;
  const count = libredwg.dwg_get_num_objects(dwg);
  for (let i = 0; i < count; ++i) {
    const obj = libredwg.dwg_get_object(dwg, i);
    if (wasm.dwg_object_get_supertype(obj) !== Supertype.DWG_SUPERTYPE_ENTITY) continue;
    const type = wasm.dwg_object_get_fixedtype(obj);
    if (type === Type.DWG_TYPE_BLOCK) {
      const tio = libredwg.dwg_object_to_entity_tio(obj);
      const name = libredwg.dwg_dynapi_entity_data(tio, 'name') ?? '';
      block = null;
      if (isSpace(name) || known.has(name.toUpperCase())) continue;
      block = { name, basePoint: libredwg.dwg_dynapi_entity_data(tio, 'base_pt'), entities: [] };
    } else if (type === Type.DWG_TYPE_ENDBLK) {
      block = null;
    } else if (block) {
      owner.set(handleOf(libredwg, obj), block);
    }
  }
  if (owner.size === 0) return;
  db.entities = (db.entities ?? []).filter((e) => {
    const into = owner.get(e.handle);
    if (!into) return true;
    // Later files' BLOCKs stand in their own section, their entities with them.
    if (into.entities.length === 0 && !known.has(into.name.toUpperCase())) {
      known.add(into.name.toUpperCase());
      records.push(into);
    }
    into.entities.push(e);
    return false;
  });
}

// Files of R1.x place the figures between a REPEAT and its ENDREP in an
// array, which the converter passes over: the figures come in once, and each
// array is named among the entities for the import to tell.
function repeats(libredwg, wasm, dwg, db) {
  const count = libredwg.dwg_get_num_objects(dwg);
  for (let i = 0; i < count; ++i) {
    if (wasm.dwg_object_get_fixedtype(libredwg.dwg_get_object(dwg, i)) === Type.DWG_TYPE_REPEAT)
      (db.entities ??= []).push({ type: 'REPEAT' });
  }
}

// Whether the reader lost an entity that a block or model space holds: one
// that the owner's list of entities, or its neighbour's link, names by a
// handle that no object read has. LibreDWG flags a reading for any value out
// of range or class it does not know, in objects that draw nothing too; what
// the file draws is whole unless an entity is lost. Files before R13 name
// their entities otherwise: there any error counts.
function lostEntities(libredwg, wasm, dwg, error, beforeR13) {
  if (error === 0 || beforeR13) return error !== 0;
  const lost = (ref) => {
    if (!ref) return false;
    const r = wasm.dwg_object_ref(ref);
    return r.absolute_ref !== 0n && !r.obj;
  };
  const count = libredwg.dwg_get_num_objects(dwg);
  for (let i = 0; i < count; ++i) {
    const obj = libredwg.dwg_get_object(dwg, i);
    if (wasm.dwg_object_get_fixedtype(obj) === Type.DWG_TYPE_BLOCK_HEADER) {
      const tio = libredwg.dwg_object_to_object_tio(obj);
      if (lost(libredwg.dwg_dynapi_entity_data(tio, 'first_entity')) ||
          lost(libredwg.dwg_dynapi_entity_data(tio, 'last_entity'))) return true;
      const owned = libredwg.dwg_dynapi_entity_data(tio, 'entities');
      const n = owned ? libredwg.dwg_dynapi_entity_data(tio, 'num_owned') ?? 0 : 0;
      for (let k = 0; k < n; ++k) if (lost(wasm.HEAPU32[(owned >> 2) + k])) return true;
    } else if (wasm.dwg_object_get_supertype(obj) === Supertype.DWG_SUPERTYPE_ENTITY) {
      const tio = libredwg.dwg_object_to_entity_tio(obj);
      for (const link of ['next_entity', 'prev_entity']) {
        const v = wasm.dwg_dynapi_common_value(tio, link);
        if (v.success && lost(v.data)) return true;
      }
    }
  }
  return false;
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
  const traces = new Set();
  const renames = [];
  const version = String.fromCharCode(...bytes.subarray(0, 6));  // R2007 and later write "AC1021" and up
  const db = LibreDwg.prototype.convert.call(tablesOnly(libredwg, wasm, dwg, beforeR13(bytes), version < 'AC1021', traces, renames), dwg);
  for (const rename of renames) rename(db.tables.BLOCK_RECORD?.entries ?? []);
  if (beforeR13(bytes)) {
    inlineBlocks(libredwg, wasm, dwg, db);
    repeats(libredwg, wasm, dwg, db);
  }
  nameTraces(db.entities, traces);
  for (const b of db.tables.BLOCK_RECORD?.entries ?? []) nameTraces(b.entities, traces);
  const entityLists = [db.entities, ...(db.tables.BLOCK_RECORD?.entries ?? []).map((b) => b.entities)];
  mlineStyles(libredwg, wasm, dwg, entityLists, String.fromCharCode(...bytes.subarray(0, 6)) >= 'AC1032');
  definitionTags(entityLists);
  const layers = (db.tables.LAYER?.entries ?? []).map((l) => ({
    name: l.name, colorIndex: l.colorIndex, color: l.color, lineType: l.lineType, lineweight: l.lineweight, off: l.off,
    frozen: l.frozen,
  }));
  const partial = lostEntities(libredwg, wasm, dwg, result.error, beforeR13(bytes));
  const json = `{"partial":${partial},"version":${JSON.stringify(db.header?.ACADVER ?? '')}` +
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
