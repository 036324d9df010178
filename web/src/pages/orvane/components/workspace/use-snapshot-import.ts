import { useRef, useState, type RefObject } from "react";
import { t } from "@/i18n";
import { SAMPLE_SNAPSHOTS } from "../../fixtures/session";
import { demoRealm } from "../../lib/inventory/local-realm";
import { importSnapshotFile, storeLocalRealm } from "../../lib/inventory/snapshot-file";
import { parseSnapshot } from "../../lib/inventory/snapshot-import";
import { openOrvaneRepository } from "../../lib/ledger/native-repository";
import { realmKey, type RealmKey } from "../../lib/ledger/types";
import { nextSampleIndex } from "../../lib/workspace/workspace";
import type { OrvaneBinding } from "./use-orvane";

/**
 * How long a shown error stays off the screen before an import reads its file: without the pause the
 * same refusal again would replace the old banner within a frame, and the import would seem not to run.
 */
const ERROR_GAP_MS = 250;

export interface SnapshotImportEvents {
  /** A built-in sample was committed to the demo ledger. */
  onSampleLoaded(): void;
  /** A chosen file's snapshot was committed and its realm stored as the local realm. */
  onFileImported(realm: RealmKey): void;
}

export interface SnapshotImport {
  /** The hidden file input whose chooser the import button opens. */
  fileInput: RefObject<HTMLInputElement | null>;
  /** The index of the next built-in sample; the sequence is complete at the number of samples. */
  nextSample: number;
  /** Counts the chosen files the page refused: each refusal is the answer the person asked for. */
  refusals: number;
  loadSample(): void;
  chooseFile(): void;
  importFile(file: File | undefined): void;
}

/** The built-in samples and the import of a snapshot file, run through the workspace's binding. */
export function useSnapshotImport(
  { ledger, error, controller, run }: OrvaneBinding,
  ownerKey: string,
  { onSampleLoaded, onFileImported }: SnapshotImportEvents,
): SnapshotImport {
  const fileInput = useRef<HTMLInputElement>(null);
  const [refusals, setRefusals] = useState(0);
  const nextSample = nextSampleIndex(ledger);

  function loadSample() {
    const sample = SAMPLE_SNAPSHOTS[nextSample];
    if (sample === undefined) return;
    void run(async () => {
      const snapshot = parseSnapshot(JSON.stringify(sample));
      if (ownerKey !== realmKey(demoRealm)) throw new Error(t("orvane:sampleRealmOnly"));
      await controller.importSnapshot(snapshot);
      onSampleLoaded();
    });
  }

  function importFile(file: File | undefined) {
    // Emptied at once, so that choosing the same file again imports it again.
    if (fileInput.current) fileInput.current.value = "";
    if (!file) return;
    const errorShown = error !== "";
    void run(async () => {
      if (errorShown) await new Promise((resolve) => setTimeout(resolve, ERROR_GAP_MS));
      const imported = await importSnapshotFile(file, openOrvaneRepository);
      storeLocalRealm(imported);
      onFileImported(imported);
    }).then((imported) => {
      if (!imported) setRefusals((count) => count + 1);
    });
  }

  return { fileInput, nextSample, refusals, loadSample, chooseFile: () => fileInput.current?.click(), importFile };
}
