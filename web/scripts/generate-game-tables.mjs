// Generates the game rule tables of the page from the game's tab-separated data tables.
// Usage: node scripts/generate-game-tables.mjs [data folder] [output folder]
// Defaults: <repo root>/../shared/game-data and web/src/game/tables. The output is deterministic.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const REPO_ROOT = resolve(here, "../..");
const DEFAULT_DATA = resolve(REPO_ROOT, "../shared/game-data");
const DEFAULT_OUT = resolve(here, "../src/game/tables");
const STAT_NAMES = JSON.parse(readFileSync(join(here, "../src/game/tables/stat-names.json"), "utf8"));
const CATALOGUE = JSON.parse(readFileSync(join(here, "../src/game/item-types/item-types.json"), "utf8"));
const SKILLS = JSON.parse(readFileSync(join(here, "../src/game/market/skills.json"), "utf8"));

/** The separator row of the game's tables. */
const SEPARATOR = "Expansion";
const PROPERTY_SLOTS = 7;
const UNIQUE_SLOTS = 12;
const SET_ITEM_SLOTS = 9;
const SET_BONUS_SLOTS = 5;
const RUNEWORD_SLOTS = 7;
const AFFIX_SLOTS = 3;
const ITYPE_COLUMNS = 7;
const ETYPE_COLUMNS = 5;
const RUNE_ITYPE_COLUMNS = 6;
const RUNE_ETYPE_COLUMNS = 3;
const NO_STAT = -1;

const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const affixColumns = [
  "Name",
  "version",
  "spawnable",
  "rare",
  "level",
  "levelreq",
  "classlevelreq",
  ...range(1, AFFIX_SLOTS).flatMap((j) => [`mod${j}code`, `mod${j}param`, `mod${j}min`, `mod${j}max`]),
  ...range(1, ITYPE_COLUMNS).map((j) => `itype${j}`),
  ...range(1, ETYPE_COLUMNS).map((j) => `etype${j}`),
];

/** The columns each table must carry; a table whose header lacks one is refused. */
const REQUIRED_COLUMNS = {
  "Properties.txt": ["code", ...range(1, PROPERTY_SLOTS).flatMap((j) => [`func${j}`, `stat${j}`])],
  "ItemTypes.txt": ["Code", "Equiv1", "Equiv2", "MaxSock1", "MaxSock25", "MaxSock40"],
  "Armor.txt": ["name", "code", "type", "auto prefix", "levelreq", "reqstr", "speed", "gemsockets"],
  "Weapons.txt": [
    "name",
    "code",
    "type",
    "auto prefix",
    "levelreq",
    "reqstr",
    "reqdex",
    "speed",
    "gemsockets",
    "mindam",
    "maxdam",
    "2handmindam",
    "2handmaxdam",
    "minmisdam",
    "maxmisdam",
  ],
  "Misc.txt": ["name", "code", "type", "auto prefix", "levelreq", "gemsockets"],
  "MagicSuffix.txt": affixColumns,
  "MagicPrefix.txt": affixColumns,
  "AutoMagic.txt": affixColumns,
  "UniqueItems.txt": ["index", "code", ...range(1, UNIQUE_SLOTS).flatMap((j) => [`prop${j}`, `par${j}`, `min${j}`, `max${j}`])],
  "SetItems.txt": [
    "index",
    ...range(1, SET_ITEM_SLOTS).flatMap((j) => [`prop${j}`, `par${j}`, `min${j}`, `max${j}`]),
    ...range(1, SET_BONUS_SLOTS).flatMap((j) => ["a", "b"].flatMap((s) => [`aprop${j}${s}`, `apar${j}${s}`, `amin${j}${s}`, `amax${j}${s}`])),
  ],
  "Runes.txt": [
    "Name",
    ...range(1, RUNE_ITYPE_COLUMNS).map((j) => `itype${j}`),
    ...range(1, RUNE_ETYPE_COLUMNS).map((j) => `etype${j}`),
    ...range(1, RUNEWORD_SLOTS).flatMap((j) => [`T1Code${j}`, `T1Param${j}`, `T1Min${j}`, `T1Max${j}`]),
  ],
};

/**
 * Socket counts cover weapons, body armour, helms, shields and quivers; gloves, boots, belts and jewellery have
 * none. A quiver's count is its own at every item level.
 */
const QUIVERS = ["misl"];
const SOCKET_FAMILIES = [["weap"], ["tors", "helm", "shld"], QUIVERS];

/** Catalogue names the socket table spells otherwise ("Hunter’s", "Griffon Headress"), so their bases get no row. */
const WIKI_UNMATCHED_NAMES = new Set(["Hunter's Bow", "Hunter's Guise", "Griffon Headdress"]);

class TableError extends Error {}

function readTable(folder, file) {
  const text = readFileSync(join(folder, file), "utf8").replace(/\r\n/g, "\n");
  const [headerLine, ...lines] = text.split("\n");
  const header = headerLine.split("\t");
  for (const column of REQUIRED_COLUMNS[file]) {
    if (!header.includes(column)) throw new TableError(`${file}: unrecognised header, column "${column}" is missing`);
  }
  return lines
    .filter((line) => line !== "")
    .map((line) => {
      const cells = line.split("\t");
      return new Map(header.map((name, i) => [name, cells[i] ?? ""]));
    })
    .filter((row) => first(row) !== SEPARATOR);
}

const first = (row) => row.values().next().value;

function integer(text, where) {
  if (text === "") return 0;
  if (!/^-?\d+$/.test(text)) throw new TableError(`${where}: "${text}" is not an integer`);
  return Number(text);
}

/** Skill names match whatever their case and blanks. */
const skillKey = (name) => name.toLowerCase().replace(/\s+/g, "");

/** The game's own short names of skills whose market name is spelt out. */
const GAME_SKILL_NAMES = new Map([
  ["ampdmg", "amplifydamage"],
  ["lowres", "lowerresist"],
  ["wearbear", "werebear"],
  ["dopplezon", "decoy"],
]);

/** The tables name a skill's class-less copy (the one items cast on their own) by the skill's name and this suffix. */
const PROC_SUFFIX = "proc";

/**
 * Names the tables give as parameters that no skill list of ours numbers: skills only items cast or carry as
 * charges, and the states of the trophies. Each sits on a chance-to-cast or charged line or on a fixed value,
 * so no range depends on it; they get a parameter no stat line carries.
 */
const UNNUMBERED_PARAMETERS = new Set([
  "blink",
  "eruption",
  "fingermagebossnova",
  "lesserfade",
  "plaguepoppy",
  "thunderstormselfaura",
  "dcloneset",
  "devaura",
  "maxlevelset",
  "rathmaset",
]);
const UNNUMBERED = -1;

/** Skill name → id: a name carried by one class skill means it; a name no class skill carries, its class-less skill. */
function skillNumbers() {
  const classSkills = new Map();
  const classless = new Map();
  for (const [id, name, klass] of SKILLS) {
    const byName = klass === null ? classless : classSkills;
    const key = skillKey(name);
    byName.set(key, [...(byName.get(key) ?? []), id]);
  }
  const single = (ids) => (ids !== undefined && ids.length === 1 ? ids[0] : undefined);
  return (text) => {
    const key = skillKey(text);
    if (UNNUMBERED_PARAMETERS.has(key)) return UNNUMBERED;
    const proc = key.endsWith(PROC_SUFFIX);
    const base = proc ? key.slice(0, -PROC_SUFFIX.length) : key;
    const name = GAME_SKILL_NAMES.get(base) ?? base;
    if (proc) return single(classless.get(name));
    return single(classSkills.get(name)) ?? (classSkills.has(name) ? undefined : single(classless.get(name)));
  };
}
const skillNumber = skillNumbers();

/** A property parameter: a number, or a skill the table names, turned into its id. */
function parameter(text, where) {
  if (text === "") return 0;
  if (/^-?\d+$/.test(text)) return Number(text);
  const id = skillNumber(text);
  if (id === undefined) throw new TableError(`${where}: parameter "${text}" names no skill we know`);
  return id;
}

function slot(code, par, min, max, where) {
  if (code === "") return null;
  return [code, parameter(par, where), integer(min, where), integer(max, where)];
}

function dropTrailingEmpty(slots) {
  let end = slots.length;
  while (end > 0 && slots[end - 1] === null) end -= 1;
  return slots.slice(0, end);
}

const nonEmpty = (row, columns) => columns.map((c) => row.get(c)).filter((v) => v !== "");

/** Own-property records keep game codes such as "constructor" from reaching inherited members. */
function record(entries) {
  const out = Object.create(null);
  for (const [key, value] of entries) out[key] = value;
  return out;
}

export function buildTables(folder) {
  const stat = new Map(STAT_NAMES.map((name, id) => [name, id]));
  const unknownStats = new Set();

  const props = [];
  const seenProps = new Set();
  for (const row of readTable(folder, "Properties.txt")) {
    const code = row.get("code");
    if (code === "" || seenProps.has(code)) continue;
    seenProps.add(code);
    const stats = [];
    const funcs = [];
    let ended = false;
    for (const j of range(1, PROPERTY_SLOTS)) {
      const name = row.get(`stat${j}`);
      let id = name === "" ? NO_STAT : (stat.get(name) ?? NO_STAT);
      if (name !== "" && !stat.has(name)) unknownStats.add(name);
      if (ended) id = NO_STAT;
      if (id === NO_STAT) ended = true;
      stats.push(id);
      funcs.push(integer(row.get(`func${j}`), `Properties ${code}`));
    }
    props.push([code, [stats, funcs]]);
  }

  const typeRows = readTable(folder, "ItemTypes.txt").filter((row) => row.get("Code") !== "");
  const itemTypes = [];
  const socketLimits = new Map();
  for (const row of typeRows) {
    const code = row.get("Code");
    if (socketLimits.has(code)) continue;
    itemTypes.push([code, nonEmpty(row, ["Equiv1", "Equiv2"])]);
    socketLimits.set(
      code,
      ["MaxSock1", "MaxSock25", "MaxSock40"].map((c) => integer(row.get(c), `ItemTypes ${code}`)),
    );
  }

  const bases = [];
  const tooltip = [];
  const socketCandidates = [];
  const seenBases = new Set();
  for (const file of ["Armor.txt", "Weapons.txt", "Misc.txt"]) {
    for (const row of readTable(folder, file)) {
      const code = row.get("code");
      if (code === "" || seenBases.has(code)) continue;
      seenBases.add(code);
      const where = `${file} ${code}`;
      const int = (column) => integer(row.get(column) ?? "", where);
      bases.push([code, [row.get("type"), row.get("auto prefix") !== "" ? 1 : 0]]);
      const pair = (min, max) => (row.get(max) === undefined || int(max) === 0 ? 0 : [int(min), int(max)]);
      const weapon = file === "Weapons.txt";
      tooltip.push([
        code,
        [
          int("levelreq"),
          int("reqstr"),
          int("reqdex"),
          int("speed"),
          weapon ? pair("mindam", "maxdam") : 0,
          weapon ? pair("2handmindam", "2handmaxdam") : 0,
          weapon ? pair("minmisdam", "maxmisdam") : 0,
        ],
      ]);
      const sockets = int("gemsockets");
      if (sockets > 0) socketCandidates.push({ code, type: row.get("type"), sockets });
    }
  }
  // Socket rows are matched to bases by catalogue name: a base whose catalogue name gives no single plain code gets none.
  const codesByLabel = new Map();
  for (const [, , catalogueBases] of CATALOGUE) {
    for (const [label, value] of catalogueBases) {
      if (!WIKI_UNMATCHED_NAMES.has(label)) codesByLabel.set(label, new Set([...(codesByLabel.get(label) ?? []), value]));
    }
  }
  const namedOnce = new Set([...codesByLabel.values()].filter((codes) => codes.size === 1).map((codes) => [...codes][0]));
  const parentsOf = new Map(itemTypes);
  const chainOf = (type) => {
    const chain = new Set();
    const visit = (code) => {
      if (code === "" || chain.has(code)) return;
      chain.add(code);
      for (const parent of parentsOf.get(code) ?? []) visit(parent);
    };
    visit(type);
    return chain;
  };
  const familyOf = (type) => {
    const chain = chainOf(type);
    return SOCKET_FAMILIES.find((family) => family.some((code) => chain.has(code)));
  };
  const socketCaps = socketCandidates
    .filter((base) => namedOnce.has(base.code) && socketLimits.has(base.type) && familyOf(base.type) !== undefined)
    .map((base) => [
      base.code,
      familyOf(base.type) === QUIVERS
        ? socketLimits.get(base.type).map(() => base.sockets)
        : socketLimits.get(base.type).map((limit) => Math.min(limit, base.sockets)),
    ])
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));

  const affixes = [];
  for (const [file, automagic] of [
    ["MagicSuffix.txt", 0],
    ["MagicPrefix.txt", 0],
    ["AutoMagic.txt", 1],
  ]) {
    for (const row of readTable(folder, file)) {
      const name = row.get("Name");
      if (name === "") continue;
      const where = `${file} ${name}`;
      const int = (column) => integer(row.get(column), where);
      const mods = range(1, AFFIX_SLOTS)
        .map((j) => slot(row.get(`mod${j}code`), row.get(`mod${j}param`), row.get(`mod${j}min`), row.get(`mod${j}max`), where))
        .filter((mod) => mod !== null);
      // Rows the game keeps for names alone set nothing, and every affix sets one to three properties.
      if (mods.length === 0) continue;
      affixes.push([
        automagic,
        int("version"),
        int("level"),
        int("spawnable"),
        int("rare"),
        nonEmpty(
          row,
          range(1, ITYPE_COLUMNS).map((j) => `itype${j}`),
        ),
        nonEmpty(
          row,
          range(1, ETYPE_COLUMNS).map((j) => `etype${j}`),
        ),
        mods,
        name,
        int("levelreq"),
        int("classlevelreq"),
      ]);
    }
  }

  // Repeated keys (several rows of one game key) keep their first row.
  const uniques = [];
  const seenUniques = new Set();
  for (const row of readTable(folder, "UniqueItems.txt")) {
    const key = row.get("index");
    if (key === "" || row.get("code") === "" || seenUniques.has(key)) continue;
    seenUniques.add(key);
    const where = `UniqueItems ${key}`;
    uniques.push([
      key,
      dropTrailingEmpty(range(1, UNIQUE_SLOTS).map((j) => slot(row.get(`prop${j}`), row.get(`par${j}`), row.get(`min${j}`), row.get(`max${j}`), where))),
    ]);
  }

  const sets = [];
  const seenSets = new Set();
  for (const row of readTable(folder, "SetItems.txt")) {
    const key = row.get("index");
    if (key === "" || seenSets.has(key)) continue;
    seenSets.add(key);
    const where = `SetItems ${key}`;
    const own = range(1, SET_ITEM_SLOTS).map((j) => slot(row.get(`prop${j}`), row.get(`par${j}`), row.get(`min${j}`), row.get(`max${j}`), where));
    const bonus = range(1, SET_BONUS_SLOTS).flatMap((j) =>
      ["a", "b"].map((s) => slot(row.get(`aprop${j}${s}`), row.get(`apar${j}${s}`), row.get(`amin${j}${s}`), row.get(`amax${j}${s}`), where)),
    );
    sets.push([key, dropTrailingEmpty([...own, ...bonus])]);
  }

  const runewords = new Map();
  for (const row of readTable(folder, "Runes.txt")) {
    const key = row.get("Name");
    if (key === "") continue;
    const where = `Runes ${key}`;
    const mods = range(1, RUNEWORD_SLOTS)
      .map((j) => slot(row.get(`T1Code${j}`), row.get(`T1Param${j}`), row.get(`T1Min${j}`), row.get(`T1Max${j}`), where))
      .filter((mod) => mod !== null);
    const classRow = [
      nonEmpty(
        row,
        range(1, RUNE_ITYPE_COLUMNS).map((j) => `itype${j}`),
      ),
      nonEmpty(
        row,
        range(1, RUNE_ETYPE_COLUMNS).map((j) => `etype${j}`),
      ),
      mods,
    ];
    runewords.set(key, [...(runewords.get(key) ?? []), classRow]);
  }

  return {
    statRanges: {
      props: record(props),
      itemTypes: record(itemTypes),
      bases: record(bases),
      affixes,
      uniques: record(uniques),
      sets: record(sets),
      runewords: record(runewords),
    },
    tooltip: { bases: record(tooltip) },
    socketCaps: record(socketCaps),
    unknownStats: [...unknownStats].sort(),
  };
}

const HEADER = "// Generated by scripts/generate-game-tables.mjs from the game's data tables. Do not edit.\n";

/** Single-quoted so that the JSON's own double quotes need no escaping. */
function jsonLiteral(value) {
  const json = JSON.stringify(value);
  return `'${json.replace(/\\/g, "\\\\").replace(/'/g, "\\'")}'`;
}

const STAT_RANGE_TYPES = `
/** [property code, parameter (such as a skill id; 0 when the property takes none), min, max]. */
export type TxtMod = readonly [code: string, par: number, min: number, max: number];
/** A row's slots in column order; null marks an empty slot. */
export type TxtSlots = readonly (TxtMod | null)[];
export type TxtAffix = readonly [
  automagic: 0 | 1,
  version: number,
  level: number,
  spawnable: 0 | 1,
  rare: 0 | 1,
  itypes: readonly string[],
  etypes: readonly string[],
  mods: readonly TxtMod[],
  name: string,
  levelreq: number,
  classlevelreq: number,
];
/** [item types, excluded item types, slots]. */
type TxtRunewordClass = readonly [itypes: readonly string[], etypes: readonly string[], mods: readonly TxtMod[]];
type Table<T> = Readonly<Record<string, T>>;

export interface StatRangeData {
  /** Property code → [7 stat ids, 7 function codes]. */
  readonly props: Table<readonly [readonly number[], readonly number[]]>;
  /** Item type code → its parent types. */
  readonly itemTypes: Table<readonly string[]>;
  /** Base code → [item type code, AutoMagic flag]. */
  readonly bases: Table<readonly [string, 0 | 1]>;
  readonly affixes: readonly TxtAffix[];
  readonly uniques: Table<TxtSlots>;
  readonly sets: Table<TxtSlots>;
  readonly runewords: Table<readonly TxtRunewordClass[]>;
}
`;

const TOOLTIP_TYPES = `
/** [min, max] damage, or 0 when the base has no such damage. */
type TooltipDamage = readonly [number, number] | 0;
/** [level, strength, dexterity requirement, speed, one-hand, two-hand, throw damage]. */
type TooltipBase = readonly [number, number, number, number, TooltipDamage, TooltipDamage, TooltipDamage];

export interface TooltipData {
  readonly bases: Readonly<Record<string, TooltipBase>>;
}
`;

// The large tables go as JSON text parsed on first use (src/game/tables/json-tables.ts); the small
// socket caps are parsed at load, all into null-prototype records so that look-ups by untrusted
// names never meet inherited keys.
const JSON_TABLES_IMPORT = `import { jsonTables } from "./json-tables";\n`;
const nullProto = (name) => `Object.assign(Object.create(null), ${name})`;

export function renderModules(tables) {
  const { statRanges } = tables;
  const statRangeModule =
    HEADER +
    JSON_TABLES_IMPORT +
    STAT_RANGE_TYPES +
    `
export const STAT_RANGE_DATA: StatRangeData = jsonTables(
  ${jsonLiteral(statRanges)},
  ["props", "itemTypes", "bases", "uniques", "sets", "runewords"],
  ["affixes"],
);
`;
  const tooltipModule =
    HEADER +
    JSON_TABLES_IMPORT +
    TOOLTIP_TYPES +
    `
export const TOOLTIP_DATA: TooltipData = jsonTables(${jsonLiteral(tables.tooltip)}, ["bases"]);
`;
  const socketModule =
    HEADER +
    `
/** Base code → the largest socket count at item level 1 to 25, 26 to 40, and 41 and above. */
export type SocketCaps = readonly [number, number, number];

export const SOCKET_CAPS: Readonly<Record<string, SocketCaps>> = Object.freeze(
  ${nullProto(`JSON.parse(${jsonLiteral(tables.socketCaps)})`)},
);
`;
  return {
    "stat-ranges.data.ts": statRangeModule,
    "tooltip.data.ts": tooltipModule,
    "socket-caps.data.ts": socketModule,
  };
}

function main() {
  const folder = resolve(process.argv[2] ?? DEFAULT_DATA);
  const out = resolve(process.argv[3] ?? DEFAULT_OUT);
  if (!existsSync(folder)) {
    console.log(`game tables: skipped, no data folder at ${folder}`);
    return;
  }
  try {
    const tables = buildTables(folder);
    for (const [file, text] of Object.entries(renderModules(tables))) writeFileSync(join(out, file), text);
    if (tables.unknownStats.length > 0) {
      console.log(`game tables: stats the page's stat table lacks, left out: ${tables.unknownStats.join(", ")}`);
    }
    console.log(`game tables: written to ${out}`);
  } catch (error) {
    if (!(error instanceof TableError)) throw error;
    console.error(`game tables: refused: ${error.message}`);
    process.exitCode = 1;
  }
}

if (process.argv[1] !== undefined && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
