// Which picture stands for an item as the market describes it: a picture shipped with the page (runes, currency
// and uber items), the game's inventory picture on the remote art host by its file stem, or none.
import type { ItemType } from "../tables/items";
import { BUILD_SETTINGS } from "../../build-settings";
import { baseArtFile } from "./rare-art";
// The currency and uber items whose pictures ship with the page, by folder; the item-art generator draws them.
import BUNDLED_FOLDERS from "./bundled-art.json";

export interface ArtItem {
  readonly name?: string;
  readonly quality?: { readonly name?: string };
  readonly base?: { readonly name?: string; readonly type_code?: string };
  readonly base_code?: string;
  /** Which of the game's looks the item has. */
  readonly graphic_id?: number;
  readonly modifiers?: readonly { readonly name?: string }[];
}

export type JewelElement = "fire" | "cold" | "lightning" | "poison";

/** Catalogue key → catalogue item. */
export type ItemsByKey = ReadonlyMap<string, ItemType>;

/** The remote art base; the page never loads from it, the item thumbnail maps it to shipped files. */
export const ITEM_ART = `https://${BUILD_SETTINGS.companionHost}/assets/items`;

/** Pictures shipped with the page, by file stem → folder. */
export const BUNDLED_ART: ReadonlyMap<string, string> = new Map(
  Object.entries(BUNDLED_FOLDERS).flatMap(([folder, stems]) => stems.map((stem) => [stem, folder] as const)),
);

/** Items the base families do not cover, by exact item name. */
export const NAMED_ART: ReadonlyMap<string, string> = new Map([
  ["Key of Terror", "invmph"],
  ["Key of Hate", "invmph"],
  ["Key of Destruction", "invmph"],
  ["Mephisto's Brain", "invbrnz"],
  ["Baal's Eye", "inveye"],
  ["Diablo's Horn", "invhorn"],
  ["Perfect Topaz", "invgsye"],
  ["Perfect Diamond", "invgswe"],
  ["Perfect Amethyst", "invgsve"],
  ["Perfect Sapphire", "invgsbe"],
  ["Perfect Emerald", "invgsge"],
  ["Perfect Ruby", "invgsre"],
  ["Perfect Skull", "invskz"],
]);

/** A class's corrupted ear. @public */
export const EAR = /^Corrupted .+'s Ear$/;
const EAR_ART = "invear";

/** Jewellery and jewels, by lower-cased base name. */
export const MISC_BASE_ART: ReadonlyMap<string, string> = new Map([
  ["ring", "invrin"],
  ["amulet", "invamu"],
  ["jewel", "invgswe"],
]);

/** Charm size by lower-cased base name; each size has three looks. @public */
export const CHARM_SIZE: ReadonlyMap<string, number> = new Map([
  ["small charm", 1],
  ["large charm", 2],
  ["grand charm", 3],
]);
const CHARM_LOOKS = 3;
const CHARM_STEM = "invch";

/** The element tests of a jewel, in the order that decides. @public */
export const ELEMENT_MODS: readonly (readonly [test: RegExp, element: JewelElement])[] = [
  [/fire/, "fire"],
  [/cold/, "cold"],
  [/ltng|light(?!radius)/, "lightning"],
  [/pois/, "poison"],
];

export const FACET_ART: ReadonlyMap<JewelElement, string> = new Map([
  ["fire", "invgswe5"],
  ["cold", "invgswe2"],
  ["lightning", "invgswe3"],
  ["poison", "invgswe4"],
]);

const JEWEL_CODE = "jew";
const JEWEL_TYPE = "jewl";
const JEWEL_ART = "invgswe";
const JEWEL_LOOKS = 6;
const RAINBOW_FACET = "Rainbow Facet";
const CATALOGUE_QUALITIES: ReadonlySet<string> = new Set(["Unique", "Set"]);
const RUNE_NAME = /^([A-Z][a-z]+) Rune$/;
const APOSTROPHES = /'/g;
const BLANKS_AND_HYPHENS = /[\s-]+/g;

/** One case-insensitive index per items map, dropped with the map. */
const LOOSE_INDEX = new WeakMap<ItemsByKey, ReadonlyMap<string, ItemType>>();

const remote = (stem: string) => `${ITEM_ART}/${stem}.png`;

/** A look number from 0 below the limit, or none. */
function look(graphicId: unknown, limit: number): number | undefined {
  return typeof graphicId === "number" && Number.isInteger(graphicId) && graphicId >= 0 && graphicId < limit ? graphicId : undefined;
}

export function jewelElement(mods: readonly { readonly name?: string }[] | undefined): JewelElement | null {
  const names = (mods ?? []).map((mod) => mod.name ?? "").join(" ");
  return ELEMENT_MODS.find(([test]) => test.test(names))?.[1] ?? null;
}

function jewelArt(item: ArtItem): string {
  if (item.name === RAINBOW_FACET) {
    const element = jewelElement(item.modifiers);
    return (element === null ? undefined : FACET_ART.get(element)) ?? JEWEL_ART;
  }
  const variant = look(item.graphic_id, JEWEL_LOOKS);
  return variant === undefined ? JEWEL_ART : `${JEWEL_ART}${variant + 1}`;
}

function looseIndex(itemsByKey: ItemsByKey): ReadonlyMap<string, ItemType> {
  const cached = LOOSE_INDEX.get(itemsByKey);
  if (cached !== undefined) return cached;
  const index = new Map<string, ItemType>();
  for (const item of itemsByKey.values()) {
    for (const text of [item.name, item.key]) {
      const lower = text.toLowerCase();
      if (lower !== "" && !index.has(lower)) index.set(lower, item);
    }
  }
  LOOSE_INDEX.set(itemsByKey, index);
  return index;
}

/** The catalogue item of a name: by exact key, else by display name or key in any case. */
export function findItem(itemsByKey: ItemsByKey, name: string): ItemType | undefined {
  return itemsByKey.get(name) ?? looseIndex(itemsByKey).get(name.toLowerCase());
}

function charmArt(item: ArtItem): string | undefined {
  const size = CHARM_SIZE.get((item.base?.name ?? item.name ?? "").toLowerCase());
  if (size === undefined) return undefined;
  return `${CHARM_STEM}${CHARM_LOOKS * (look(item.graphic_id, CHARM_LOOKS) ?? 0) + size}`;
}

function inventoryArt(item: ArtItem, name: string): string | undefined {
  const baseName = item.base?.name ?? name;
  return NAMED_ART.get(name) ?? (EAR.test(name) ? EAR_ART : undefined) ?? baseArtFile(baseName) ?? MISC_BASE_ART.get(baseName.toLowerCase()) ?? charmArt(item);
}

/** The picture of a listed item: a shipped local path, a remote art address, or null. */
export function listingArtUrl(item: ArtItem, itemsByKey: ItemsByKey): string | null {
  if (item.base_code === JEWEL_CODE || item.base?.type_code === JEWEL_TYPE) return remote(jewelArt(item));
  const name = item.name ?? "";
  if (name !== "" && CATALOGUE_QUALITIES.has(item.quality?.name ?? "")) {
    const stem = findItem(itemsByKey, name)?.image.invfile ?? "";
    if (stem !== "") return remote(stem);
  }
  const rune = RUNE_NAME.exec(name);
  if (rune !== null) return `/runes/${rune[1]}_Rune.png`;
  const stem = name.replace(APOSTROPHES, "").replace(BLANKS_AND_HYPHENS, "_");
  const folder = BUNDLED_ART.get(stem);
  if (folder !== undefined) return `/${folder}/${stem}.png`;
  const art = inventoryArt(item, name);
  return art === undefined ? null : remote(art);
}
