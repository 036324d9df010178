import { describe, expect, it } from "vitest";
import { allItems, runeWords, setItems, uniqueItems } from "./items";

const SECTION_ROWS = ["Expansion", "Armor", "Elite Uniques", "Rings", "Class Specific"];
const keysOf = (name: string) => [...new Set(runeWords.filter((r) => r.name === name).map((r) => r.key))];

describe("item catalogues", () => {
  it("have the stated sizes, kinds and ids", () => {
    expect(uniqueItems).toHaveLength(471);
    expect(setItems).toHaveLength(129);
    expect(runeWords).toHaveLength(199);
    expect(allItems).toHaveLength(600);
    expect(new Set(uniqueItems.map((i) => i.kind))).toEqual(new Set(["item.unique"]));
    expect(new Set(setItems.map((i) => i.kind))).toEqual(new Set(["item.set-item"]));
    const ids = new Set(uniqueItems.map((i) => i.id));
    const absent = [29, 414, 415, 416, 420, 421, 422, 423, 467, 468, 469, 470, 471, 482];
    expect(uniqueItems.at(-1)?.id).toBe(484);
    for (let id = 0; id <= 484; id += 1) expect(ids.has(id)).toBe(!absent.includes(id));
    expect(setItems.map((i) => i.id)).toEqual([...Array(129).keys()]);
    expect(runeWords.map((r) => r.id)).toEqual([...Array(199).keys()]);
    expect(allItems.slice(0, 471)).toEqual(uniqueItems);
  });

  it("carry the stated key and name differences and repeats", () => {
    expect(uniqueItems.filter((i) => i.key !== i.name)).toHaveLength(109);
    expect(setItems.filter((i) => i.key !== i.name)).toHaveLength(14);
    expect(new Set(setItems.map((i) => i.key)).size).toBe(129);
    const repeats = new Map<string, number>();
    for (const item of uniqueItems) repeats.set(item.key, (repeats.get(item.key) ?? 0) + 1);
    expect([...repeats].filter(([, n]) => n > 1)).toEqual([
      ["Arm of King Leoric", 2],
      ["Rainbow Facet", 8],
      ["Cyclopean Roar", 2],
      ["Akarats Devotion", 2],
    ]);
    expect(uniqueItems[0]).toMatchObject({ id: 0, key: "The Gnasher", name: "The Gnasher", image: { invfile: "invhaxu" } });
    expect(setItems[0]).toMatchObject({ key: "Civerb's Ward", image: { invfile: "invlrg" } });
    expect(setItems[62]?.key).toBe("Expansion");
    expect(allItems.filter((i) => i.key === "Expansion")).toHaveLength(2);
  });

  it("are found by display name or by key", () => {
    expect(allItems.find((i) => i.name === "Akarat's Devotion")).toMatchObject({ kind: "item.unique", key: "Akarats Devotion" });
    expect(allItems.find((i) => i.key === "Nethercrow")).toMatchObject({ kind: "item.unique", name: "Kadala's Heirloom" });
    expect(allItems.find((i) => i.name === "Aldur's Rhythm")).toMatchObject({ kind: "item.set-item", key: "Aldur's Gauntlet" });
    expect(uniqueItems.find((i) => i.name === "Eschuta's Temper")?.key).toBe("Eschuta's temper");
  });

  it("leave the section rows without a picture", () => {
    const sections = allItems.filter((i) => SECTION_ROWS.includes(i.key));
    expect(sections).toHaveLength(6);
    expect(sections.every((i) => i.image.invfile === "")).toBe(true);
  });

  it.each([
    ["Phoenix", ["Runeword103", "Phoenix Staff"]],
    ["Wind", ["Runeword163", "Wind Staff", "Wind Throwable"]],
    ["Revenge", ["Runeword56", "Revenge"]],
    ["Spirit", ["Runeword130"]],
    ["Loyalty", ["Loyalty Spear", "Loyalty Bow"]],
  ])("runeword %s has the keys %j", (name, keys) => {
    expect(keysOf(name)).toEqual(keys);
  });

  it("has the stated runewords with several rows", () => {
    const counts = new Map<string, number>();
    for (const r of runeWords) counts.set(r.name, (counts.get(r.name) ?? 0) + 1);
    expect([...counts].filter(([, n]) => n > 1).map(([name]) => name)).toEqual(
      [
        "Crescent Moon",
        "Doom",
        "Passion",
        "Spirit",
        "Fortitude",
        "Destruction",
        "Revenge",
        "Infinity",
        "Loyalty",
        "Phoenix",
        "Purity",
        "Wind",
        "Neophyte",
        "Asylum",
        "Echo",
      ].sort((a, b) => runeWords.findIndex((r) => r.name === a) - runeWords.findIndex((r) => r.name === b)),
    );
    expect(runeWords.filter((r) => /^Runeword\d+$/.test(r.key))).toHaveLength(176);
  });
});
