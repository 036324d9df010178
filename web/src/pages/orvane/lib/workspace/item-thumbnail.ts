// The picture of a saved item: always one of the page's own picture files, never a network address,
// so that an image address saved with an item never becomes a request.
import { allItems, type ItemType } from "@/game/tables/items";
import { baseArtFile } from "@/game/art/rare-art";
import { SITE_BASE_NAME_BY_CODE } from "@/game/market/catalog";
import { ITEM_ART, listingArtUrl } from "@/game/art/listing-art";
import { ITEM_ART_FILES, ITEM_ART_FOLDER } from "@/game/art/item-art-manifest";
import { isRecord, isText } from "../ledger/records/saved-record";
import type { InventoryItem } from "../ledger/types";
import { lazy } from "@/lib/lazy";

/** Rings, amulets and charms have one picture each, whatever the item. */
const GENERIC_ART: ReadonlyMap<string, string> = new Map([
  ["rin", "invrin"],
  ["amu", "invamu"],
  ["cm1", "invch1"],
  ["cm2", "invch2"],
  ["cm3", "invch3"],
]);
/** Bases that share the claw picture. */
const CLAW_BASES: ReadonlySet<string> = new Set(["btl", "9tw", "7tw"]);
const CLAW_ART = "invclw";
const NORMAL_TIER_PREFIX = "inv";
const PICTURE = ".png";
const REMOTE_FILE = new RegExp(`^${ITEM_ART.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&")}/([A-Za-z0-9_]+)\\.png$`);

const itemsByKey = lazy((): ReadonlyMap<string, ItemType> => new Map(allItems.map((item) => [item.key, item])));

const shipped = (stem: string | undefined): string | null =>
  stem !== undefined && ITEM_ART_FILES.has(stem + PICTURE) ? `${ITEM_ART_FOLDER}${stem}${PICTURE}` : null;

const capitalise = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);

/** The path of the item's picture among the page's assets, or null. */
export function itemThumbnailSrc(item: InventoryItem): string | null {
  const generic = GENERIC_ART.get(item.baseCode);
  if (generic !== undefined) return shipped(generic);
  const base = isRecord(item.raw.base) ? item.raw.base : {};
  const baseName = isText(base.name) ? base.name : (SITE_BASE_NAME_BY_CODE.get(item.baseCode) ?? item.name);
  const art = listingArtUrl(
    {
      name: item.name,
      quality: { name: capitalise(item.attributes.quality) },
      base: { name: baseName, type_code: isText(base.type_code) ? base.type_code : "" },
      base_code: item.baseCode,
    },
    itemsByKey(),
  );
  if (art !== null && art.startsWith("/") && !art.startsWith("//")) return art;
  const candidate = art === null ? undefined : REMOTE_FILE.exec(art)?.[1];
  const codes = isRecord(base.codes) ? base.codes : {};
  const stems = [
    candidate,
    baseArtFile(baseName),
    CLAW_BASES.has(item.baseCode) ? CLAW_ART : undefined,
    isText(codes.normal) ? NORMAL_TIER_PREFIX + codes.normal : undefined,
  ];
  for (const stem of stems) {
    const path = shipped(stem);
    if (path !== null) return path;
  }
  return null;
}
