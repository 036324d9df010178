import type { Ref } from "react";
import { t } from "@/i18n";
import { SAMPLE_SNAPSHOTS } from "../../fixtures/session";
import type { SnapshotImport } from "./use-snapshot-import";
import { Button } from "../Button";

export interface WorkspaceIntroProps {
  /** Local mode: snapshot files are imported here. */
  local: boolean;
  /** The demo realm's workspace, which offers the built-in samples. */
  demo: boolean;
  /** Something runs, or an imported file's ledger is still read: the import waits. */
  working: boolean;
  /** The ledger has been read. */
  ready: boolean;
  snapshots: SnapshotImport;
  importButton: Ref<HTMLButtonElement>;
  /** A file was chosen, just before it is imported. */
  onFileChosen(): void;
}

const SNAPSHOT_FILE_TYPES = ".json,application/json";

function sampleLabel(next: number): string {
  if (next >= SAMPLE_SNAPSHOTS.length) return t("orvane:sampleComplete");
  return next > 0 ? t("orvane:nextSample") : t("orvane:loadSample");
}

/** The workspace's heading, with the built-in samples and the snapshot file import in local mode. */
export function WorkspaceIntro({ local, demo, working, ready, snapshots, importButton, onFileChosen }: WorkspaceIntroProps) {
  const next = snapshots.nextSample;
  return (
    <section className="ov-intro">
      <div>
        <span className="ov-eyebrow">{t("orvane:workshop")}</span>
        <h2>{t("orvane:headline")}</h2>
        <p>{t("orvane:description")}</p>
      </div>
      {local && (
        <div className="ov-import-actions">
          {demo && (
            <Button type="button" onClick={snapshots.loadSample} unavailable={working || !ready || next >= SAMPLE_SNAPSHOTS.length}>
              {sampleLabel(next)}
            </Button>
          )}
          <Button ref={importButton} type="button" className="ov-primary" unavailable={working} onClick={snapshots.chooseFile}>
            {t("orvane:importSnapshot")}
          </Button>
          <input
            ref={snapshots.fileInput}
            className="ov-sr-only"
            type="file"
            accept={SNAPSHOT_FILE_TYPES}
            aria-label={t("orvane:importSnapshot")}
            tabIndex={-1}
            onChange={(event) => {
              onFileChosen();
              snapshots.importFile(event.target.files?.[0]);
            }}
          />
        </div>
      )}
    </section>
  );
}
