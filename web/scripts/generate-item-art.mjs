// Draws the page's item pictures: one glyph per kind of item (shape and colour), the rune's name on runes.
// Usage: node scripts/generate-item-art.mjs [public folder]  (default: web/public). The output is deterministic;
// the item-art manifest is written from the generated folder.
import { createHash } from "node:crypto";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const DEFAULT_PUBLIC = resolve(here, "../public");
const MANIFEST = resolve(here, "../src/game/art/item-art-manifest.json");
const SETTINGS = resolve(here, "../../config/build-settings.json");
/** One inventory cell of the game, in pixels. */
const CELL = 28;
const ITEM_FOLDER = "orvane-items";
const ART_PATH = "/assets/items";
const readJson = (path) => JSON.parse(readFileSync(resolve(here, path), "utf8"));

// The stems run on as a table: one stem per line would make this list three times as long.
// prettier-ignore
const ITEM_PICTURES = {
  amulet: [
    "invamu", "invamu2", "invvip"
  ],
  armor: [
    "arkaines", "dclonearmor", "invaar", "invaaru", "invbrs", "invchn", "invdiamondmail", "invfld", "invful",
    "invfulu", "invgth", "invhla", "invlea", "invltp", "invplt", "invqlt", "invrng", "invscl", "invspectralplate",
    "invspl", "invstu", "invuns", "invxaru", "invxtuu", "purgatory"
  ],
  axe: [
    "inv2ax", "inv9btu", "inv9giu", "invaxeu", "invbal", "invbtxu", "invgaxu", "invgix", "invhaxu",
    "invhellrunicaxe", "invlax", "invmpi", "invmpiu", "invtax", "invwax"
  ],
  belt: [
    "invbsk", "invcolossus", "invhbl", "invlbl", "invmbl", "invtbl", "invvbl"
  ],
  boots: [
    "dcloneboots", "invhbt", "invlbt", "invmbt", "invtbt", "invvbt", "mermansprockets"
  ],
  bow: [
    "bravenbow", "inv8lbu", "inv8s8u", "invam2", "invcbwu", "invebonbane", "invhbw", "invlbb", "invlbw",
    "invlightningbow", "invlwb", "invsbbu", "invsbw", "invswb", "invswbu"
  ],
  charm: [
    "invch1", "invch2", "invch3", "invmss", "invtrch"
  ],
  circlet: [
    "invci0", "invci2", "invci3"
  ],
  claw: [
    "dcloneclaw", "invaxfu", "invclw", "invktr", "invshadowfist", "invskr", "mageslayer", "stalkerscull"
  ],
  crossbow: [
    "inv8lxu", "inv8mxu", "invhxbu", "invlxbu", "invmxbu", "invrxbu"
  ],
  dagger: [
    "inv9blu", "invbld", "invdgr", "invdgrgull", "invdir", "invkrsu", "invshatterblade", "invtk3"
  ],
  gem: [
    "invgsbe", "invgsge", "invgsre", "invgsve", "invgsye", "invskz"
  ],
  gloves: [
    "invbramble", "invhgl", "invlgl", "invmgl", "invtgl", "invvgl", "occultist"
  ],
  hammer: [
    "inv9gmu", "invgma", "invhfh", "invmau", "invmauu", "invwhm"
  ],
  head: [
    "invgoblinhead", "invne3", "invne4", "invne5", "kalans", "martyrdom"
  ],
  helm: [
    "Cyclopean", "dclonehelm", "inv_sagedefiance", "invba2", "invba3", "invba4", "invba5", "invbarbcast", "invbhm",
    "invbhmu", "invcap", "invcapu", "invcrn", "invfhl", "invfhlu", "invghm", "invhlm", "invhlmu", "invmsk", "invskp",
    "invvos", "invxkpu", "invxrnu", "raekorsvirtue"
  ],
  javelin: [
    "invam5", "invglv", "invjav", "invssp", "invtsp", "truesilver"
  ],
  jewel: [
    "invgswe", "invgswe2", "invgswe3", "invgswe4", "invgswe5"
  ],
  key: [
    "invmph"
  ],
  mace: [
    "invclbu", "invfla", "invmac", "invmst", "invmstu", "invqf1", "invqf2", "invspcu"
  ],
  map: [
    "invmap_djinnsdomain", "invmap_imppalace", "invmap_nakrul", "invmap_outervoid", "invmap_urehcity",
    "invmapfallengardens", "invmaphellcaves", "invmapzhar"
  ],
  orb: [
    "inv_embersworn", "inv_skyfall", "invob2", "invob5", "invorbmelee", "sorcorb"
  ],
  organ: [
    "invbrnz", "inveye", "invhorn"
  ],
  pelt: [
    "invdenmother", "invdr1", "invdr3", "invdr4", "invdr5", "invwolfboss", "nightmarefeast", "Quetzalcoatl"
  ],
  polearm: [
    "inv_giantmaimer", "inv9s8u", "invbar", "invhal", "invpax", "invscy", "invscyu", "invvou", "invwsc"
  ],
  quiver: [
    "invcqv_banner", "invcqv_cold", "invcqv_ward", "invcqv", "invqvr_deadly", "invqvr_lightning", "invqvr_poison",
    "invqvr"
  ],
  relic: [
    "invbrx", "invwarrivwarder"
  ],
  ring: [
    "invrin"
  ],
  scepter: [
    "akaratdevotion", "invgsc", "invscp", "invwsp"
  ],
  shield: [
    "invbshu", "invbuc", "invbucu", "invephemeral", "invgts", "invgtsu", "invkit", "invkitu", "invlrg", "invlrgu",
    "invmirrorshield", "invpa1", "invpa2", "invpa4", "invpa5", "invsml", "invsmlu", "invspku", "invsunshield",
    "invtow", "invtowu", "invxmlu", "invxpku", "invxrgu", "invxshu", "Sankekur"
  ],
  spear: [
    "inv9bru", "invam3", "invam4", "invbrn", "invpik", "invspr", "invspt", "invtriu", "invuldyssian", "zeraeresolve"
  ],
  staff: [
    "brimstonerain", "inv8wsu", "invbst", "invcst", "invcstu", "invhst", "invlst", "invmsf", "invsst", "invwst"
  ],
  sword: [
    "dclonesword", "inv2hsu", "inv9cru", "inv9fbu", "inv9lsu", "inv9sbu", "invarmageddonblade", "invbsd", "invbsdu",
    "invbswu", "invclm", "invcrs", "invcrsu", "invflb", "invflc", "invflcu", "invgisu", "invgsd", "invgsdu",
    "invhighlander", "invlsd", "invlsdu", "invsbr", "invsbru", "invscmu", "invssd", "invwsd", "odium"
  ],
  token: [
    "invtkn"
  ],
  wand: [
    "inv_nethercrux", "inv9gwu", "invbwn", "invbwnu", "invgwn", "invwnd", "invwndu", "invywn"
  ],
};

/** Inventory size in cells, by kind. */
const CELLS = {
  amulet: [1, 1],
  armor: [2, 3],
  axe: [2, 3],
  belt: [2, 1],
  boots: [2, 2],
  bow: [2, 3],
  charm: [1, 1],
  circlet: [2, 2],
  claw: [1, 3],
  crossbow: [2, 3],
  dagger: [1, 2],
  gem: [1, 1],
  gloves: [2, 2],
  hammer: [2, 3],
  head: [2, 2],
  helm: [2, 2],
  javelin: [1, 3],
  jewel: [1, 1],
  key: [1, 2],
  map: [1, 1],
  mace: [1, 3],
  orb: [1, 2],
  organ: [1, 1],
  pelt: [2, 2],
  polearm: [2, 4],
  quiver: [1, 3],
  relic: [2, 2],
  ring: [1, 1],
  scepter: [1, 3],
  shield: [2, 3],
  spear: [2, 4],
  staff: [1, 4],
  sword: [1, 3],
  token: [1, 1],
  wand: [1, 2],
};
/** Charms grow with their size: small, large, grand. */
const CHARM_CELLS = { invch1: [1, 1], invch2: [1, 2], invch3: [1, 3] };

/** Glyph colour by kind: [red, green, blue]. */
const COLOURS = {
  amulet: [230, 190, 80],
  armor: [150, 160, 175],
  axe: [200, 120, 90],
  belt: [170, 120, 70],
  boots: [140, 100, 70],
  bow: [170, 130, 80],
  charm: [120, 200, 170],
  circlet: [230, 200, 110],
  claw: [190, 190, 210],
  crossbow: [150, 110, 70],
  dagger: [210, 210, 225],
  gem: [120, 170, 250],
  gloves: [180, 140, 100],
  hammer: [160, 160, 170],
  head: [200, 190, 160],
  helm: [175, 180, 195],
  javelin: [190, 170, 120],
  jewel: [240, 240, 250],
  key: [220, 180, 70],
  map: [210, 190, 140],
  mace: [170, 170, 180],
  orb: [140, 120, 240],
  organ: [200, 80, 90],
  pelt: [160, 130, 90],
  polearm: [180, 170, 150],
  quiver: [160, 110, 60],
  relic: [200, 160, 230],
  ring: [235, 200, 90],
  scepter: [220, 190, 90],
  shield: [120, 150, 190],
  spear: [190, 180, 150],
  staff: [150, 110, 70],
  sword: [205, 210, 225],
  token: [230, 210, 120],
  wand: [200, 190, 160],
  rune: [200, 200, 190],
  currency: [240, 190, 90],
  uber: [220, 90, 90],
};
const BACKGROUND = [22, 24, 30, 255];
const FRAME = [52, 56, 68, 255];
/** The mark in a corner of a picture that differs from its family's plain look. */
const MARK = [240, 200, 80];

// --- drawing on an RGBA canvas; shapes are given in the unit square of the glyph box ---

function canvas(width, height) {
  const pixels = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i += 1) pixels.set(BACKGROUND, i * 4);
  return { width, height, pixels };
}

function plot(c, x, y, rgb, alpha = 1) {
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
  const i = (y * c.width + x) * 4;
  for (let k = 0; k < 3; k += 1) c.pixels[i + k] = Math.round(c.pixels[i + k] * (1 - alpha) + rgb[k] * alpha);
  c.pixels[i + 3] = 255;
}

/** Fills every pixel whose centre lies inside the shape test (unit coordinates). */
function fill(c, box, inside, rgb) {
  for (let y = 0; y < c.height; y += 1) {
    for (let x = 0; x < c.width; x += 1) {
      const u = (x + 0.5 - box.x) / box.w;
      const v = (y + 0.5 - box.y) / box.h;
      if (inside(u, v)) plot(c, x, y, rgb);
    }
  }
}

const rect = (x0, y0, x1, y1) => (u, v) => u >= x0 && u <= x1 && v >= y0 && v <= y1;
const ellipse = (cx, cy, rx, ry) => (u, v) => ((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1;
const annulus =
  (cx, cy, r0, r1, aspect = 1) =>
  (u, v) => {
    const d = Math.hypot(u - cx, (v - cy) / aspect);
    return d >= r0 && d <= r1;
  };
function polygon(points) {
  return (u, v) => {
    let inside = false;
    for (let i = 0, j = points.length - 1; i < points.length; j = i, i += 1) {
      const [xi, yi] = points[i];
      const [xj, yj] = points[j];
      if (yi > v !== yj > v && u < ((xj - xi) * (v - yi)) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}
/** A thick segment from (x0, y0) to (x1, y1). */
function bar(x0, y0, x1, y1, width) {
  return (u, v) => {
    const dx = x1 - x0;
    const dy = y1 - y0;
    const t = Math.max(0, Math.min(1, ((u - x0) * dx + (v - y0) * dy) / (dx * dx + dy * dy)));
    return Math.hypot(u - (x0 + t * dx), v - (y0 + t * dy)) <= width / 2;
  };
}
const union =
  (...shapes) =>
  (u, v) =>
    shapes.some((s) => s(u, v));
const minus = (a, b) => (u, v) => a(u, v) && !b(u, v);

const shade = (rgb, f) => rgb.map((k) => Math.max(0, Math.min(255, Math.round(k * f))));

/** Each kind: the glyph's body and, optionally, a lighter detail on top. */
const GLYPHS = {
  amulet: () => [union(bar(0.2, 0.1, 0.5, 0.55, 0.06), bar(0.8, 0.1, 0.5, 0.55, 0.06)), ellipse(0.5, 0.68, 0.2, 0.2)],
  armor: () => [
    polygon([
      [0.1, 0.15],
      [0.35, 0.05],
      [0.5, 0.15],
      [0.65, 0.05],
      [0.9, 0.15],
      [0.85, 0.45],
      [0.78, 0.95],
      [0.22, 0.95],
      [0.15, 0.45],
    ]),
    bar(0.5, 0.2, 0.5, 0.85, 0.06),
  ],
  axe: () => [
    bar(0.5, 0.05, 0.5, 0.97, 0.1),
    polygon([
      [0.5, 0.08],
      [0.95, 0.02],
      [0.85, 0.25],
      [0.95, 0.45],
      [0.5, 0.36],
    ]),
  ],
  belt: () => [rect(0.02, 0.3, 0.98, 0.7), minus(rect(0.4, 0.18, 0.6, 0.82), rect(0.45, 0.3, 0.55, 0.7))],
  boots: () => [
    polygon([
      [0.3, 0.05],
      [0.65, 0.05],
      [0.65, 0.6],
      [0.95, 0.72],
      [0.95, 0.95],
      [0.3, 0.95],
    ]),
    rect(0.3, 0.05, 0.65, 0.18),
  ],
  bow: () => [(u, v) => u >= 0.25 && minus(ellipse(0.25, 0.5, 0.65, 0.48), ellipse(0.25, 0.5, 0.53, 0.42))(u, v), bar(0.25, 0.03, 0.25, 0.97, 0.04)],
  charm: () => [
    ellipse(0.5, 0.5, 0.42, 0.45),
    polygon([
      [0.5, 0.2],
      [0.7, 0.5],
      [0.5, 0.8],
      [0.3, 0.5],
    ]),
  ],
  circlet: () => [annulus(0.5, 0.55, 0.3, 0.42, 0.6), ellipse(0.5, 0.3, 0.1, 0.1)],
  claw: () => [rect(0.2, 0.6, 0.8, 0.97), union(bar(0.25, 0.6, 0.25, 0.05, 0.12), bar(0.5, 0.6, 0.5, 0.02, 0.12), bar(0.75, 0.6, 0.75, 0.05, 0.12))],
  crossbow: () => [bar(0.5, 0.05, 0.5, 0.97, 0.12), (u, v) => v <= 0.36 && minus(ellipse(0.5, 0.36, 0.48, 0.26), ellipse(0.5, 0.36, 0.38, 0.18))(u, v)],
  dagger: () => [
    polygon([
      [0.5, 0.02],
      [0.68, 0.6],
      [0.32, 0.6],
    ]),
    union(rect(0.15, 0.6, 0.85, 0.67), rect(0.4, 0.67, 0.6, 0.97)),
  ],
  gem: () => [
    polygon([
      [0.5, 0.08],
      [0.9, 0.4],
      [0.5, 0.92],
      [0.1, 0.4],
    ]),
    polygon([
      [0.5, 0.08],
      [0.7, 0.4],
      [0.5, 0.55],
      [0.3, 0.4],
    ]),
  ],
  gloves: () => [
    polygon([
      [0.2, 0.95],
      [0.2, 0.3],
      [0.3, 0.08],
      [0.75, 0.08],
      [0.8, 0.4],
      [0.95, 0.5],
      [0.8, 0.65],
      [0.8, 0.95],
    ]),
    rect(0.2, 0.78, 0.8, 0.95),
  ],
  hammer: () => [bar(0.5, 0.1, 0.5, 0.97, 0.12), rect(0.12, 0.04, 0.88, 0.3)],
  head: () => [ellipse(0.5, 0.45, 0.38, 0.4), union(ellipse(0.36, 0.42, 0.08, 0.1), ellipse(0.64, 0.42, 0.08, 0.1), rect(0.4, 0.7, 0.6, 0.76))],
  helm: () => [union(ellipse(0.5, 0.55, 0.4, 0.45), rect(0.05, 0.75, 0.95, 0.9)), rect(0.3, 0.5, 0.7, 0.58)],
  javelin: () => [
    bar(0.5, 0.2, 0.5, 0.98, 0.14),
    polygon([
      [0.5, 0.01],
      [0.8, 0.22],
      [0.2, 0.22],
    ]),
  ],
  jewel: () => [
    polygon([
      [0.5, 0.05],
      [0.9, 0.28],
      [0.9, 0.72],
      [0.5, 0.95],
      [0.1, 0.72],
      [0.1, 0.28],
    ]),
    ellipse(0.5, 0.5, 0.18, 0.18),
  ],
  key: () => [union(annulus(0.5, 0.2, 0.1, 0.22, 0.5), bar(0.5, 0.3, 0.5, 0.95, 0.18)), union(rect(0.5, 0.7, 0.85, 0.77), rect(0.5, 0.84, 0.8, 0.91))],
  map: () => [rect(0.12, 0.15, 0.88, 0.85), union(bar(0.3, 0.3, 0.7, 0.7, 0.08), bar(0.7, 0.3, 0.3, 0.7, 0.08))],
  mace: () => [
    bar(0.5, 0.25, 0.5, 0.98, 0.22),
    union(
      ellipse(0.5, 0.17, 0.42, 0.12),
      polygon([
        [0.5, 0.0],
        [0.62, 0.08],
        [0.38, 0.08],
      ]),
    ),
  ],
  orb: () => [ellipse(0.5, 0.5, 0.42, 0.3), ellipse(0.38, 0.4, 0.1, 0.07)],
  organ: () => [ellipse(0.5, 0.5, 0.38, 0.4), ellipse(0.42, 0.4, 0.1, 0.1)],
  pelt: () => [
    union(
      ellipse(0.5, 0.6, 0.38, 0.35),
      polygon([
        [0.15, 0.45],
        [0.2, 0.05],
        [0.42, 0.3],
      ]),
      polygon([
        [0.85, 0.45],
        [0.8, 0.05],
        [0.58, 0.3],
      ]),
    ),
    union(ellipse(0.38, 0.55, 0.06, 0.06), ellipse(0.62, 0.55, 0.06, 0.06)),
  ],
  polearm: () => [
    bar(0.5, 0.05, 0.5, 0.98, 0.08),
    polygon([
      [0.52, 0.05],
      [0.95, 0.1],
      [0.9, 0.3],
      [0.52, 0.28],
    ]),
  ],
  quiver: () => [
    rect(0.2, 0.3, 0.8, 0.97),
    union(
      polygon([
        [0.3, 0.02],
        [0.4, 0.3],
        [0.2, 0.3],
      ]),
      polygon([
        [0.7, 0.02],
        [0.8, 0.3],
        [0.6, 0.3],
      ]),
    ),
  ],
  relic: () => [
    polygon([
      [0.5, 0.05],
      [0.62, 0.38],
      [0.95, 0.4],
      [0.68, 0.6],
      [0.78, 0.95],
      [0.5, 0.74],
      [0.22, 0.95],
      [0.32, 0.6],
      [0.05, 0.4],
      [0.38, 0.38],
    ]),
    ellipse(0.5, 0.5, 0.1, 0.1),
  ],
  ring: () => [annulus(0.5, 0.55, 0.2, 0.34), ellipse(0.5, 0.22, 0.14, 0.12)],
  rune: () => [
    polygon([
      [0.15, 0.08],
      [0.85, 0.08],
      [0.95, 0.5],
      [0.85, 0.92],
      [0.15, 0.92],
      [0.05, 0.5],
    ]),
    () => false,
  ],
  scepter: () => [bar(0.5, 0.3, 0.5, 0.98, 0.18), union(ellipse(0.5, 0.2, 0.4, 0.1), rect(0.45, 0.0, 0.55, 0.12))],
  shield: () => [
    polygon([
      [0.08, 0.05],
      [0.92, 0.05],
      [0.92, 0.5],
      [0.5, 0.97],
      [0.08, 0.5],
    ]),
    union(bar(0.5, 0.12, 0.5, 0.8, 0.1), bar(0.2, 0.35, 0.8, 0.35, 0.08)),
  ],
  spear: () => [
    bar(0.5, 0.2, 0.5, 0.98, 0.08),
    polygon([
      [0.5, 0.01],
      [0.7, 0.22],
      [0.3, 0.22],
    ]),
  ],
  staff: () => [bar(0.5, 0.1, 0.5, 0.98, 0.22), ellipse(0.5, 0.07, 0.4, 0.06)],
  sword: () => [
    polygon([
      [0.5, 0.01],
      [0.65, 0.1],
      [0.65, 0.7],
      [0.35, 0.7],
      [0.35, 0.1],
    ]),
    union(rect(0.05, 0.7, 0.95, 0.75), rect(0.4, 0.75, 0.6, 0.98)),
  ],
  token: () => [ellipse(0.5, 0.5, 0.42, 0.42), annulus(0.5, 0.5, 0.24, 0.3)],
  wand: () => [
    bar(0.5, 0.2, 0.5, 0.98, 0.16),
    polygon([
      [0.5, 0.0],
      [0.62, 0.12],
      [0.5, 0.24],
      [0.38, 0.12],
    ]),
  ],
  currency: () => [
    polygon([
      [0.5, 0.05],
      [0.88, 0.3],
      [0.88, 0.7],
      [0.5, 0.95],
      [0.12, 0.7],
      [0.12, 0.3],
    ]),
    ellipse(0.5, 0.5, 0.2, 0.2),
  ],
  uber: () => [
    ellipse(0.5, 0.5, 0.42, 0.42),
    polygon([
      [0.5, 0.18],
      [0.78, 0.72],
      [0.22, 0.72],
    ]),
  ],
};

// --- a 3 by 5 pixel font for rune names ---
const FONT = {
  A: ["010", "101", "111", "101", "101"],
  B: ["110", "101", "110", "101", "110"],
  C: ["011", "100", "100", "100", "011"],
  D: ["110", "101", "101", "101", "110"],
  E: ["111", "100", "110", "100", "111"],
  F: ["111", "100", "110", "100", "100"],
  G: ["011", "100", "101", "101", "011"],
  H: ["101", "101", "111", "101", "101"],
  I: ["111", "010", "010", "010", "111"],
  J: ["001", "001", "001", "101", "010"],
  K: ["101", "101", "110", "101", "101"],
  L: ["100", "100", "100", "100", "111"],
  M: ["10001", "11011", "10101", "10001", "10001"],
  N: ["1001", "1101", "1011", "1001", "1001"],
  O: ["010", "101", "101", "101", "010"],
  P: ["110", "101", "110", "100", "100"],
  R: ["110", "101", "110", "101", "101"],
  S: ["011", "100", "010", "001", "110"],
  T: ["111", "010", "010", "010", "010"],
  U: ["101", "101", "101", "101", "111"],
  V: ["101", "101", "101", "101", "010"],
  X: ["101", "101", "010", "101", "101"],
  Z: ["111", "001", "010", "100", "111"],
};
const FONT_HEIGHT = 5;

function text(c, label, scale, rgb, centreY) {
  const glyphs = [...label.toUpperCase()].map((ch) => FONT[ch]);
  if (glyphs.some((g) => g === undefined)) throw new Error(`no font glyph for "${label}"`);
  const width = glyphs.reduce((sum, g) => sum + g[0].length + 1, -1) * scale;
  let x = Math.floor((c.width - width) / 2);
  const y = Math.round(centreY - (FONT_HEIGHT * scale) / 2);
  for (const g of glyphs) {
    g.forEach((row, dy) => {
      [...row].forEach((bit, dx) => {
        if (bit !== "1") return;
        for (let sy = 0; sy < scale; sy += 1) for (let sx = 0; sx < scale; sx += 1) plot(c, x + dx * scale + sx, y + dy * scale + sy, rgb);
      });
    });
    x += (g[0].length + 1) * scale;
  }
}

function frame(c) {
  for (let x = 0; x < c.width; x += 1) {
    plot(c, x, 0, FRAME);
    plot(c, x, c.height - 1, FRAME);
  }
  for (let y = 0; y < c.height; y += 1) {
    plot(c, 0, y, FRAME);
    plot(c, c.width - 1, y, FRAME);
  }
}

/** A small stable number from a name, to tell pictures of one kind apart. */
function seed(name) {
  return createHash("sha256").update(name).digest()[0];
}

function glyphPicture(kind, width, height, name, marked) {
  const c = canvas(width, height);
  const pad = Math.max(2, Math.round(Math.min(width, height) * 0.1));
  const box = { x: pad, y: pad, w: width - 2 * pad, h: height - 2 * pad };
  const [body, detail] = GLYPHS[kind]();
  // A slight per-picture tint keeps pictures of one kind apart while the kind's colour stays plain.
  const tint = 0.9 + (seed(name) % 5) * 0.05;
  const colour = shade(COLOURS[kind], tint);
  fill(c, { ...box, x: box.x + 1, y: box.y + 1 }, body, shade(colour, 0.35));
  fill(c, box, body, colour);
  fill(c, box, detail, shade(colour, 1.3));
  frame(c);
  if (marked) fill(c, { x: width - 7, y: 2, w: 5, h: 5 }, ellipse(0.5, 0.5, 0.5, 0.5), MARK);
  return c;
}

// --- PNG encoding ---
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let k = n;
  for (let i = 0; i < 8; i += 1) k = k & 1 ? 0xedb88320 ^ (k >>> 1) : k >>> 1;
  return k >>> 0;
});
function crc32(buffer) {
  let crc = 0xffffffff;
  for (const byte of buffer) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
export function encodePng({ width, height, pixels }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y += 1) pixels.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// --- the pictures ---
// The runes, and the currency and uber items whose pictures ship with the page, as the page names them.
const RUNES = readJson("../src/game/market/runes.json");
const { currency: CURRENCY, ubers: UBERS } = readJson("../src/game/art/bundled-art.json");
const RUNE_SIZE = 28;
const HR_SIZE = 56;
const LOGO_SIZE = 1024;

/** A family's own picture is "inv" and a base code; other pictures (uniques, sets) carry a corner mark. */
const isFamilyLook = (stem) => /^inv[a-z0-9]{2,4}$/.test(stem) && !/u$/.test(stem);

function runePicture(word) {
  const c = canvas(RUNE_SIZE, RUNE_SIZE);
  const box = { x: 1, y: 1, w: RUNE_SIZE - 2, h: RUNE_SIZE - 2 };
  fill(c, box, GLYPHS.rune()[0], shade(COLOURS.rune, 0.45));
  text(c, word, 1, COLOURS.rune, RUNE_SIZE / 2);
  return c;
}

function coinPicture(label, size) {
  const c = canvas(size, size);
  fill(c, { x: 0, y: 0, w: size, h: size }, ellipse(0.5, 0.5, 0.46, 0.46), shade(COLOURS.currency, 0.5));
  fill(c, { x: 0, y: 0, w: size, h: size }, annulus(0.5, 0.5, 0.4, 0.46), COLOURS.currency);
  text(c, label, Math.max(1, Math.floor(size / 14)), COLOURS.currency, size / 2);
  return c;
}

function logoPicture() {
  const c = canvas(LOGO_SIZE, LOGO_SIZE);
  const whole = { x: 0, y: 0, w: LOGO_SIZE, h: LOGO_SIZE };
  fill(c, whole, annulus(0.5, 0.5, 0.3, 0.4), COLOURS.currency);
  fill(
    c,
    whole,
    polygon([
      [0.5, 0.32],
      [0.64, 0.5],
      [0.5, 0.68],
      [0.36, 0.5],
    ]),
    COLOURS.gem,
  );
  return c;
}

const ICONS = {
  "logo-icon.svg": `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><rect width="64" height="64" rx="12" fill="#16181e"/><circle cx="32" cy="32" r="20" fill="none" stroke="#f0be5a" stroke-width="6"/><path d="M32 21l9 11-9 11-9-11z" fill="#78aafa"/></svg>\n`,
  "logo-mark.svg": `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64"><circle cx="32" cy="32" r="20" fill="none" stroke="#f0be5a" stroke-width="6"/><path d="M32 21l9 11-9 11-9-11z" fill="#78aafa"/></svg>\n`,
};
const FOLDER_NOTE = `# Item pictures

These pictures are drawn by \`web/scripts/generate-item-art.mjs\`: one glyph per kind of item, in a colour of its
own, under the file names the item art resolution and the manifest use. They are not the game's artwork.
`;

export function itemPictureSize(kind, stem) {
  const [w, h] = CHARM_CELLS[stem] ?? CELLS[kind];
  return [w * CELL, h * CELL];
}

/** Every generated file: relative path → bytes. */
export function renderPictures() {
  const files = new Map();
  for (const [kind, stems] of Object.entries(ITEM_PICTURES)) {
    for (const stem of stems) {
      const [width, height] = itemPictureSize(kind, stem);
      files.set(`${ITEM_FOLDER}/${stem}.png`, encodePng(glyphPicture(kind, width, height, stem, !isFamilyLook(stem))));
    }
  }
  files.set(`${ITEM_FOLDER}/README.md`, Buffer.from(FOLDER_NOTE));
  for (const word of RUNES) files.set(`runes/${word}_Rune.png`, encodePng(runePicture(word)));
  files.set("runes/HR.png", encodePng(coinPicture("HR", HR_SIZE)));
  for (const stem of CURRENCY) files.set(`currency/${stem}.png`, encodePng(glyphPicture("currency", CELL, CELL, stem, false)));
  for (const stem of UBERS) files.set(`ubers/${stem}.png`, encodePng(glyphPicture("uber", CELL, CELL, stem, false)));
  files.set("logo2.png", encodePng(logoPicture()));
  for (const [name, svg] of Object.entries(ICONS)) files.set(name, Buffer.from(svg));
  return files;
}

/** Case-insensitive, with "_" before "." before digits before letters. */
function manifestOrder(a, b) {
  const rank = (ch) => (ch === "_" ? 0 : ch === "." ? 1 : /[0-9]/.test(ch) ? 2 : 3);
  const x = a.toLowerCase();
  const y = b.toLowerCase();
  for (let i = 0; i < Math.min(x.length, y.length); i += 1) {
    if (x[i] === y[i]) continue;
    const d = rank(x[i]) - rank(y[i]);
    return d !== 0 ? d : x[i] < y[i] ? -1 : 1;
  }
  return x.length - y.length;
}

/** The manifest of the PNG files of a folder, from their bytes. */
export function buildManifest(folder, artBase) {
  const files = readdirSync(folder)
    .filter((file) => file.endsWith(".png"))
    .sort(manifestOrder)
    .map((file) => {
      const bytes = readFileSync(join(folder, file));
      return { file, source: `${artBase}/${file}`, bytes: bytes.length, sha256: createHash("sha256").update(bytes).digest("hex") };
    });
  return { files };
}

export function artBase() {
  const settings = JSON.parse(readFileSync(process.env.ORVANE_SETTINGS ?? SETTINGS, "utf8"));
  return `https://${settings.companionHost}${ART_PATH}`;
}

function main() {
  const publicFolder = resolve(process.argv[2] ?? DEFAULT_PUBLIC);
  for (const folder of [ITEM_FOLDER, "runes", "currency", "ubers"]) {
    rmSync(join(publicFolder, folder), { recursive: true, force: true });
    mkdirSync(join(publicFolder, folder), { recursive: true });
  }
  for (const [path, bytes] of renderPictures()) writeFileSync(join(publicFolder, path), bytes);
  const manifest = buildManifest(join(publicFolder, ITEM_FOLDER), artBase());
  writeFileSync(MANIFEST, `${JSON.stringify(manifest, null, 2)}\n`);
  console.log(`item art: ${manifest.files.length} item pictures written to ${publicFolder}`);
}

if (process.argv[1] !== undefined && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
