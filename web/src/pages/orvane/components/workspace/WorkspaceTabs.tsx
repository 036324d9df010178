import { t } from "@/i18n";
import { useView } from "./keep-view";

export type WorkspaceTab = "inventory" | "checks" | "listings" | "history";

export interface WorkspaceTabsProps {
  tabs: readonly WorkspaceTab[];
  tab: WorkspaceTab;
  onTab(tab: WorkspaceTab): void;
  /** Keeps each tab's button, to which the focus can be sent. */
  tabButton(tab: WorkspaceTab): (button: HTMLButtonElement | null) => void;
  working: boolean;
}

/** The buttons of the workspace's tabs, and whether it is working. */
export function WorkspaceTabs({ tabs, tab, onTab, tabButton, working }: WorkspaceTabsProps) {
  const view = useView();
  return (
    <div className="ov-toolbar">
      <nav aria-label={t("orvane:views")}>
        {tabs.map((name) => (
          <button
            type="button"
            key={name}
            ref={tabButton(name)}
            className={tab === name ? "active" : undefined}
            aria-pressed={tab === name}
            onClick={(event) => {
              // The tab bar stays where it stands as the panel below it changes, however the tab was chosen.
              view.keepOn(event.currentTarget);
              onTab(name);
            }}
          >
            {t(`orvane:tabs.${name}`)}
          </button>
        ))}
      </nav>
      <span className="ov-muted">{working ? t("orvane:working") : t("orvane:ready")}</span>
    </div>
  );
}
