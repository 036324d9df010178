import { SITE_ITEM_TYPES } from "./catalog.data";
import { lazyMap } from "../../lib/lazy";

/** Base code to the code of its type; a grouped base is found only by its whole `$in` text. */
export const SITE_TYPE_BY_BASE: ReadonlyMap<string, string> = lazyMap(
  () => new Map(SITE_ITEM_TYPES.flatMap((type) => type.bases.map((base) => [base.code, type.code] as const))),
);

/** Base code to the base's name on the market site. */
export const SITE_BASE_NAME_BY_CODE: ReadonlyMap<string, string> = lazyMap(
  () => new Map(SITE_ITEM_TYPES.flatMap((type) => type.bases.map((base) => [base.code, base.label] as const))),
);
