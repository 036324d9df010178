import { createHash } from "node:crypto";
import { readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { allItems } from "../tables/items";
import { FAMILIES } from "./rare-art";
import { BUNDLED_ART, FACET_ART, MISC_BASE_ART, NAMED_ART } from "./listing-art";
import { ITEM_ART_FILES, ITEM_ART_MANIFEST } from "./item-art-manifest";
import RUNES from "../market/runes.json";

const WEB = resolve(__dirname, "../../..");
const PUBLIC = join(WEB, "public");
const ITEMS = join(PUBLIC, "orvane-items");
/** Drawing every picture twice takes seconds even on an idle machine. */
const PICTURE_RUNS_TIMEOUT_MS = 60000;

interface Generator {
  renderPictures(): Map<string, Buffer>;
}
const loadGenerator = async () => (await import(/* @vite-ignore */ join(WEB, "scripts/generate-item-art.mjs"))) as Generator;

/** Width, height and number of distinct colours of a PNG that the generator wrote. */
function pngFacts(bytes: Buffer) {
  expect(bytes.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

describe("item-art manifest", () => {
  it("lists exactly the PNG files of the item folder, with their sizes and digests", () => {
    const onDisk = readdirSync(ITEMS)
      .filter((f) => f.endsWith(".png"))
      .sort();
    expect(ITEM_ART_MANIFEST.files).toHaveLength(303);
    expect([...ITEM_ART_MANIFEST.files.map((f) => f.file)].sort()).toEqual(onDisk);
    for (const entry of ITEM_ART_MANIFEST.files) {
      const bytes = readFileSync(join(ITEMS, entry.file));
      expect(entry.bytes, entry.file).toBe(bytes.length);
      expect(entry.sha256, entry.file).toBe(createHash("sha256").update(bytes).digest("hex"));
      expect(entry.source).toMatch(new RegExp(`^https://[^/]+/assets/items/${entry.file.replace(".", "\\.")}$`));
    }
    expect(readdirSync(ITEMS).filter((f) => !f.endsWith(".png"))).toEqual(["README.md"]);
  });

  it("keeps the manifest order: case-insensitive, _ before . before digits before letters", () => {
    const names = ITEM_ART_MANIFEST.files.map((f) => f.file);
    const before = (a: string, b: string) => expect(names.indexOf(a)).toBeLessThan(names.indexOf(b));
    before("inv_skyfall.png", "inv2ax.png");
    before("invcqv_ward.png", "invcqv.png");
    before("invgswe.png", "invgswe2.png");
    before("brimstonerain.png", "Cyclopean.png");
    before("purgatory.png", "Quetzalcoatl.png");
    expect(names[0]).toBe("akaratdevotion.png");
    expect(names.at(-1)).toBe("zeraeresolve.png");
  });

  it("holds every picture the resolution and the catalogue name", () => {
    const stems = [
      ...allItems.map((i) => i.image.invfile).filter((s) => s !== ""),
      ...FAMILIES.map((f) => f.file),
      ...NAMED_ART.values(),
      ...MISC_BASE_ART.values(),
      ...FACET_ART.values(),
      "invch1",
      "invch2",
      "invch3",
      "invjav",
      "invne3",
      "invpa1",
    ];
    expect(stems.filter((s) => !ITEM_ART_FILES.has(`${s}.png`))).toEqual([]);
    for (const missing of ["invear", "invgswe1", "invgswe6", "invch4", "invch9"]) expect(ITEM_ART_FILES.has(`${missing}.png`)).toBe(false);
  });
});

describe("shipped pictures", () => {
  it("have the folders, names and sizes of the item views", () => {
    expect(readdirSync(join(PUBLIC, "runes")).sort()).toEqual([...RUNES.map((r) => `${r}_Rune.png`), "HR.png"].sort());
    for (const rune of RUNES) expect(pngFacts(readFileSync(join(PUBLIC, "runes", `${rune}_Rune.png`)))).toEqual({ width: 28, height: 28 });
    expect(pngFacts(readFileSync(join(PUBLIC, "runes", "HR.png")))).toEqual({ width: 56, height: 56 });
    for (const folder of ["currency", "ubers"]) {
      const stems = [...BUNDLED_ART].filter(([, f]) => f === folder).map(([stem]) => `${stem}.png`);
      expect(readdirSync(join(PUBLIC, folder)).sort()).toEqual(stems.sort());
    }
    expect(readdirSync(join(PUBLIC, "currency"))).toHaveLength(10);
    expect(readdirSync(join(PUBLIC, "ubers"))).toHaveLength(13);
    expect(pngFacts(readFileSync(join(PUBLIC, "logo2.png")))).toEqual({ width: 1024, height: 1024 });
    expect(readdirSync(PUBLIC).filter((f) => f.endsWith(".svg"))).toHaveLength(2);
  });

  it(
    "are the generator's output, byte for byte, on every run",
    async () => {
      const { renderPictures } = await loadGenerator();
      const first = renderPictures();
      const second = renderPictures();
      expect(first.size).toBe(303 + 1 + 34 + 10 + 13 + 3);
      for (const [path, bytes] of first) {
        expect(second.get(path)?.equals(bytes), path).toBe(true);
        expect(readFileSync(join(PUBLIC, path)).equals(bytes), path).toBe(true);
      }
    },
    PICTURE_RUNS_TIMEOUT_MS,
  );
});
