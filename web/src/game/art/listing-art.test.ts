import { describe, expect, it } from "vitest";
import { allItems, type ItemType } from "../tables/items";
import { ITEM_ART, findItem, jewelElement, listingArtUrl, type ArtItem } from "./listing-art";

const ITEMS: ReadonlyMap<string, ItemType> = new Map(allItems.map((item) => [item.key, item]));
const art = (item: ArtItem) => listingArtUrl(item, ITEMS);
const remote = (stem: string) => `${ITEM_ART}/${stem}.png`;
const lines = (...names: string[]) => names.map((name) => ({ name }));

describe("listingArtUrl", () => {
  it("resolves jewels by facet element and look", () => {
    const facet = (...mods: string[]) => art({ name: "Rainbow Facet", base_code: "jew", modifiers: lines(...mods) });
    expect(facet("item_lightradius", "passive_cold_pierce")).toBe(remote("invgswe2"));
    expect(facet("item_lightradius")).toBe(remote("invgswe"));
    expect(facet("passive_ltng_mastery")).toBe(remote("invgswe3"));
    expect(facet("passive_cold_mastery", "passive_fire_pierce")).toBe(remote("invgswe5"));
    expect(art({ name: "Rainbow Facet", quality: { name: "Unique" }, base: { name: "Jewel", type_code: "jewl" } })).toBe(remote("invgswe"));
    expect(art({ name: "x", base_code: "jew", graphic_id: 0 })).toBe(remote("invgswe1"));
    expect(art({ name: "x", base_code: "jew", graphic_id: 5 })).toBe(remote("invgswe6"));
    expect(art({ name: "x", base_code: "jew", graphic_id: 6 })).toBe(remote("invgswe"));
    expect(art({ name: "x", base_code: "jew", graphic_id: 1.5 })).toBe(remote("invgswe"));
    expect(art({ name: "x", base: { type_code: "jewl" } })).toBe(remote("invgswe"));
  });

  it("uses the catalogue only for unique and set items", () => {
    expect(art({ name: "Akarat's Devotion", quality: { name: "Unique" }, base: { name: "Seraph Rod" } })).toBe(remote("akaratdevotion"));
    expect(art({ name: "Akarat's Devotion", quality: { name: "Rare" }, base: { name: "Seraph Rod" } })).toBe(remote("invgsc"));
    expect(art({ name: "The Gnasher", quality: { name: "Unique" } })).toBe(remote("invhaxu"));
    expect(art({ name: "civerb's ward", quality: { name: "Set" } })).toBe(remote("invlrg"));
    // A section row has no picture: the resolution goes on to the base.
    expect(art({ name: "Expansion", quality: { name: "Unique" }, base: { name: "Shako" } })).toBe(remote("invcap"));
    expect(art({ name: "constructor", quality: { name: "Unique" }, base: { name: "Shako" } })).toBe(remote("invcap"));
  });

  it.each([
    [{ name: "Ber Rune" }, "/runes/Ber_Rune.png"],
    [{ name: "Shael Rune" }, "/runes/Shael_Rune.png"],
    [{ name: "Larzuk's Puzzlebox" }, "/currency/Larzuks_Puzzlebox.png"],
    [{ name: "Trang-Oul's Jawbone" }, "/ubers/Trang_Ouls_Jawbone.png"],
    [{ name: "Worldstone  Shard" }, "/currency/Worldstone_Shard.png"],
    [{ name: "Perfect Diamond" }, remote("invgswe")],
    [{ name: "Corrupted Amazon's Ear" }, remote("invear")],
    [{ name: "Key of Hate" }, remote("invmph")],
    [{ name: "Grim Fang", quality: { name: "Rare" }, base: { name: "sHaKo" } }, remote("invcap")],
    [{ name: "Dread Loop", quality: { name: "Rare" }, base: { name: "Ring" } }, remote("invrin")],
    [{ name: "x", base: { name: "Amulet" } }, remote("invamu")],
    [{ name: "Grand Charm", graphic_id: 2 }, remote("invch9")],
    [{ name: "Grand Charm", graphic_id: 3 }, remote("invch3")],
    [{ name: "Grand Charm" }, remote("invch3")],
    [{ name: "Storm Eye", base: { name: "Small Charm" }, graphic_id: 1 }, remote("invch4")],
  ])("%j resolves to %s", (item, url) => {
    expect(art(item)).toBe(url);
  });

  it.each([{ name: "ber Rune" }, { name: "Corrupted 's Ear" }, {}, { base: { name: "No Such Base" } }, { name: "toString", base: { name: "__proto__" } }])(
    "%j resolves to nothing",
    (item) => {
      expect(art(item)).toBeNull();
    },
  );
});

describe("jewelElement", () => {
  it.each([
    [["item_lightradius"], null],
    [["item_lightradius lightmindam"], "lightning"],
    [["coldmindam", "firemindam"], "fire"],
    [["poisonmindam"], "poison"],
    [["FIREMINDAM"], null],
    [[], null],
  ])("%j is %s", (names, element) => {
    expect(jewelElement(lines(...(names as string[])))).toBe(element);
  });

  it("reads an absent list or nameless lines as no element", () => {
    expect(jewelElement(undefined)).toBeNull();
    expect(jewelElement([{}])).toBeNull();
  });
});

describe("findItem", () => {
  it("finds by exact key, else by display name or key in any case, and keeps one index per map", () => {
    expect(findItem(ITEMS, "Akarats Devotion")?.name).toBe("Akarat's Devotion");
    expect(findItem(ITEMS, "AKARAT'S DEVOTION")?.key).toBe("Akarats Devotion");
    expect(findItem(ITEMS, "nethercrow")?.name).toBe("Kadala's Heirloom");
    expect(findItem(ITEMS, "")).toBeUndefined();
    const first = { key: "A", name: "Shared", image: { invfile: "one" } };
    const second = { key: "shared", name: "B", image: { invfile: "two" } };
    const map = new Map([
      ["A", first],
      ["shared", second],
    ]);
    expect(findItem(map, "SHARED")).toBe(first);
    expect(findItem(map, "shared")).toBe(second);
  });
});
