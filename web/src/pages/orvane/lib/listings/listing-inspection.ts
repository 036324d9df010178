import { fingerprint } from "../ledger/item-identity";
import type { InventoryItem, LedgerDocument, ListingIntent } from "../ledger/types";
import { realmKey } from "../ledger/types";

/**
 * The item whose rolls a listing attempt sent: the item of the submission's snapshot while that is
 * kept, else the current item when its rolls (or, without a submission, its revision) still match.
 * An item of the same name with other rolls is never shown in its place.
 */
export function listingInspectionItem(ledger: LedgerDocument, attempt: ListingIntent): InventoryItem | undefined {
  const key = realmKey(attempt.realm);
  if (ledger.realmKey !== key) return undefined;
  const { submission } = attempt;
  if (submission) {
    const snapshot = ledger.snapshots.find((candidate) => candidate.id === submission.snapshotId && realmKey(candidate.realm) === key);
    const matches = (snapshot?.items ?? []).filter((observed) => observed.hash === submission.hash && fingerprint(observed) === submission.fingerprint);
    if (snapshot && matches.length === 1) {
      return {
        ...matches[0]!,
        id: attempt.itemId,
        revision: attempt.revision,
        quantity: submission.quantity,
        status: "present",
        firstSeenAt: snapshot.observedAt,
        lastSeenAt: snapshot.observedAt,
        aliases: [],
        lastSnapshotId: snapshot.id,
        identityEvidenceIds: [],
      };
    }
  }
  if (realmKey(ledger.inventory.realm) !== key) return undefined;
  const current = ledger.inventory.items.find((item) => item.id === attempt.itemId);
  if (!current) return undefined;
  const matching = submission ? fingerprint(current) === submission.fingerprint : current.revision === attempt.revision;
  return matching ? current : undefined;
}
