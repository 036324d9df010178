import { useRef, useState, type ReactNode } from "react";
import { t } from "../../i18n";
import { useFramesPainted, WORKSPACE_FRAMES } from "./components/use-frames-painted";
import { KeptViewProvider, useKeptView } from "./components/workspace/keep-view";
import { RealmWorkspace, type RealmWorkspaceInputs } from "./components/workspace/RealmWorkspace";
import type { WorkspaceTab } from "./components/workspace/WorkspaceTabs";
import { initialRealm } from "./lib/inventory/local-realm";
import type { OrvaneMode } from "./lib/workspace/orvane-controller";
import type { RealmKey } from "./lib/ledger/types";
import { realmKey } from "./lib/ledger/types";

export interface OrvanePageProps extends RealmWorkspaceInputs {
  realm?: RealmKey;
  connection?: ReactNode;
  mode?: OrvaneMode;
}

/** The workspace of one realm's ledger. */
export function OrvanePage({ realm, connection, mode = "local", ...workspace }: OrvanePageProps) {
  const [localRealm, setLocalRealm] = useState(initialRealm);
  // The owner key of an imported realm until its ledger is read: the import shows as working throughout.
  const [importedKey, setImportedKey] = useState<string>();
  // The import was chosen from its button with the focus there: the new owner's import button takes it.
  const [importFocused, setImportFocused] = useState(false);
  const [tab, setTab] = useState<WorkspaceTab>("inventory");
  const owner = realm ?? localRealm;
  const ownerKey = realmKey(owner);
  const local = mode === "local";
  // The listings tab exists only with a listing provider: without one the page is back on the inventory.
  if (!workspace.listingProvider && tab === "listings") setTab("inventory");
  const main = useRef<HTMLElement>(null);
  const view = useKeptView(main);
  const framesPainted = useFramesPainted(WORKSPACE_FRAMES.below);

  return (
    <KeptViewProvider value={view}>
      <main ref={main} className="orvane-app">
        <header className="ov-header">
          <div className="ov-brand">
            <span className="ov-mark" aria-hidden="true">
              ◈
            </span>
            <div>
              <span className="ov-eyebrow">ZARN</span>
              <h1>{t("orvane:title")}</h1>
            </div>
          </div>
          <span className="ov-badge success">● {local ? t("orvane:localMode") : t("orvane:manual.readOnly")}</span>
        </header>
        <div className="ov-content">
          {framesPainted >= WORKSPACE_FRAMES.frame && connection}
          {/* The rest is the owner's: an import of another realm mounts it afresh, with an empty selection,
            the default filters and no dialog. The tab outlives the owner. */}
          <RealmWorkspace
            key={ownerKey}
            {...workspace}
            framesPainted={framesPainted}
            mode={mode}
            owner={owner}
            tab={tab}
            onTab={setTab}
            lastImported={importedKey === ownerKey}
            focusImport={importFocused && importedKey === ownerKey}
            onImported={(imported, focused) => {
              setImportedKey(realmKey(imported));
              setImportFocused(focused);
              setLocalRealm(imported);
            }}
          />
        </div>
      </main>
    </KeptViewProvider>
  );
}
