import { describe, expect, it } from "vitest";
import { listedAttempts, managedListing, operationFits, type ManagementOperation } from "./listing-management";
import { REMOVAL_UNCERTAIN_ERROR, STILL_PRESENT_ERROR, type ManualListingActionResult } from "./listing-actions";
import { action, attempt, fullDocument, liveRealm, saleUndo } from "../../testing/ledger-fixtures";
import type { LedgerDocument, ListingAction, ListingSaleUndo } from "../ledger/types";
import { realmKey } from "../ledger/types";

const REALM = liveRealm();
const KEY = realmKey(REALM);
const OTHER_REALM = { ...REALM, hardcore: true };

const confirmed = attempt({ state: "confirmed", listingId: "listing_1" });

function ledger(actions: ListingAction[] = [], undos: ListingSaleUndo[] = [], attempts = [confirmed]): LedgerDocument {
  return { ...fullDocument(REALM), attempts, listingActions: actions, listingSaleUndos: undos };
}

describe("listedAttempts", () => {
  it("lists confirmed attempts of the realm with a listing id, newest first", () => {
    const attempts = [
      attempt({ id: "old", state: "confirmed", listingId: "listing_1" }),
      attempt({ id: "draft", state: "preview" }),
      attempt({ id: "failed", state: "failed" }),
      attempt({ id: "uncertain", state: "uncertain" }),
      attempt({ id: "no-id", state: "confirmed" }),
      attempt({ id: "other-realm", state: "confirmed", listingId: "listing_2", realm: OTHER_REALM }),
      attempt({ id: "new", state: "confirmed", listingId: "listing_3" }),
    ];
    expect(listedAttempts(ledger([], [], attempts), KEY).map((listed) => listed.id)).toEqual(["new", "old"]);
  });
});

describe("managedListing", () => {
  const show = (
    saved: ListingAction[],
    recent?: ManualListingActionResult,
    options: { undos?: ListingSaleUndo[]; local?: ListingSaleUndo; receipt?: ManualListingActionResult } = {},
  ) =>
    managedListing(
      ledger(saved, options.undos),
      confirmed,
      KEY,
      recent,
      options.local ? new Map([[options.local.actionId, options.local]]) : undefined,
      (id) => (options.receipt?.id === id ? options.receipt : undefined),
    );

  it.each([
    ["no action", [], undefined, "active", "manage"],
    ["a pending withdrawal", [action({ kind: "delete", state: "submitting" })], undefined, "submitting", "check"],
    ["an uncertain withdrawal", [action({ kind: "delete", state: "uncertain" })], undefined, "uncertain", "check"],
    ["a failed withdrawal", [action({ kind: "delete", state: "failed" })], undefined, "failed", "manage"],
    ["a confirmed withdrawal", [action({ kind: "delete" })], undefined, "withdrawn", "none"],
    ["a confirmed sale", [action()], undefined, "sold", "undo"],
    ["a sale known only from the panel's answer", [], action(), "sold", "none"],
    ["a sale of another listing id", [action({ listingId: "listing_9" })], undefined, "sold", "none"],
  ] as const)("%s shows %s with the buttons %s", (_, saved, recent, state, buttons) => {
    const listing = show([...saved], recent);
    expect([listing.state, listing.buttons]).toEqual([state, buttons]);
  });

  it.each([
    ["a pending withdrawal", action({ kind: "delete", state: "submitting" }), true],
    ["an uncertain sale without a text of its own", action({ state: "uncertain" }), true],
    ["an uncertain withdrawal with the text saved with it", action({ kind: "delete", state: "uncertain", error: REMOVAL_UNCERTAIN_ERROR }), false],
    ["a failed withdrawal", action({ kind: "delete", state: "failed", error: STILL_PRESENT_ERROR }), false],
    ["a confirmed withdrawal", action({ kind: "delete" }), false],
  ])("gives %s the pending help: %s", (_, saved, help) => {
    expect(show([saved]).pendingHelp).toBe(help);
  });

  it("shows a correction from the ledger or the panel, but only one of the same sale", () => {
    expect(show([action()], undefined, { undos: [saleUndo()] })).toMatchObject({ state: "saleUndone", buttons: "none" });
    expect(show([action()], undefined, { local: saleUndo() })).toMatchObject({ state: "saleUndone", buttons: "none" });
    expect(show([action()], undefined, { local: saleUndo({ listingId: "listing_9" }) })).toMatchObject({
      state: "sold",
      buttons: "undo",
    });
    expect(show([action()], undefined, { local: saleUndo({ realm: OTHER_REALM }) }).correction).toBeUndefined();
  });

  it("puts an unsaved receipt in the shown action's place", () => {
    const receipt = action({ kind: "delete", unsaved: true } as Partial<ListingAction>);
    const listing = show([action({ kind: "delete", state: "submitting" })], undefined, { receipt });
    expect(listing).toMatchObject({ state: "withdrawn", buttons: "save", shown: { unsaved: true } });
    // A receipt of the same sale is not undoable until it is saved.
    expect(show([action()], undefined, { receipt: { ...action(), unsaved: true } }).buttons).toBe("save");
  });

  it.each([
    ["same id, later check wins", action({ state: "uncertain" }), action({ checkedAt: 4100 }), "recent"],
    ["same id, earlier check loses", action({ checkedAt: 4200 }), action({ state: "failed", checkedAt: 4100 }), "saved"],
    ["same id and time, higher rank wins", action({ state: "uncertain" }), action(), "recent"],
    ["same id and time, lower rank loses", action(), action({ state: "uncertain" }), "saved"],
    ["same id and time and state: saved", action(), action({ error: "local copy" }), "saved"],
    ["other id created later wins", action({ id: "a1" }), action({ id: "a2", createdAt: 4001 }), "recent"],
    ["other id created earlier loses even when checked later", action({ id: "a1" }), action({ id: "a2", createdAt: 3999, checkedAt: 9000 }), "saved"],
  ])("%s", (_, saved, recent, expected) => {
    expect(show([saved], recent).shown).toBe(expected === "recent" ? recent : saved);
  });

  it("keeps only the latest saved action of the attempt", () => {
    const listing = show([action({ id: "a1", kind: "delete", state: "failed" }), action({ id: "a2", kind: "delete", createdAt: 4500 })]);
    expect(listing.shown?.id).toBe("a2");
  });
});

describe("operationFits", () => {
  const sale = action();
  const failed = action({ state: "failed" });
  it.each<[ManagementOperation, ListingAction | undefined, boolean, boolean]>([
    ["check", undefined, false, false],
    ["save", undefined, false, false],
    ["check", failed, false, true],
    ["delete", undefined, false, true],
    ["sold", failed, false, true],
    ["delete", sale, false, false],
    ["undo", sale, false, false],
    ["undo", sale, true, true],
  ])("%s on %o (undoable %s): %s", (operation, shown, undoable, fits) => {
    expect(operationFits(operation, shown, undoable)).toBe(fits);
  });
});
