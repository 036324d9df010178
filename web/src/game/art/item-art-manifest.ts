// The item pictures shipped under /orvane-items/, as generated; only the file names are read.
import MANIFEST from "./item-art-manifest.json";

export interface ItemArtFile {
  readonly file: string;
  /** The remote art address the picture stands in for. */
  readonly source: string;
  readonly bytes: number;
  readonly sha256: string;
}

export interface ItemArtManifest {
  readonly files: readonly ItemArtFile[];
}

export const ITEM_ART_MANIFEST: ItemArtManifest = MANIFEST;

/** The folder the manifest's pictures are served from. */
export const ITEM_ART_FOLDER = "/orvane-items/";

/** The picture file names of the manifest. */
export const ITEM_ART_FILES: ReadonlySet<string> = new Set(MANIFEST.files.map((entry) => entry.file));
