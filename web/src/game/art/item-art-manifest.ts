// The item pictures shipped under /orvane-items/, as generated; only the file names are read.
import { lazySet } from "../../lib/lazy";
import { jsonTables } from "../tables/json-tables";
import MANIFEST_TEXT from "./item-art-manifest.json?raw";

interface ItemArtFile {
  readonly file: string;
  /** The remote art address the picture stands in for. */
  readonly source: string;
  readonly bytes: number;
  readonly sha256: string;
}

export interface ItemArtManifest {
  readonly files: readonly ItemArtFile[];
}

/** Carried as its JSON text and parsed when first read: the first picture shows no item. */
export const ITEM_ART_MANIFEST: ItemArtManifest = jsonTables(MANIFEST_TEXT, [], ["files"]);

/** The folder the manifest's pictures are served from. */
export const ITEM_ART_FOLDER = "/orvane-items/";

/** The picture file names of the manifest. */
export const ITEM_ART_FILES: ReadonlySet<string> = lazySet(() => new Set(ITEM_ART_MANIFEST.files.map((entry) => entry.file)));
