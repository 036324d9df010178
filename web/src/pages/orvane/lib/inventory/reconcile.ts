import type { InventoryEvent, InventoryItem, InventorySnapshot, InventoryState, ItemObservation, ReconcileResult, SourceRead } from "../ledger/types";
import { realmKey } from "../ledger/types";
import { copySharingFrozen, jsonCopy } from "../ledger/json-copy";
import { fingerprint, itemFamily, PROVISIONAL_ID_PREFIX, type Observed } from "../ledger/item-identity";

export const AMBIGUOUS_DETAIL = "Identity cannot be resolved from these observations";
export const ABSENT_DETAIL = "Absent from tracked stash; sale not inferred";
export const REVISED_DETAIL = "Attributes changed; old valuations invalidated";

function groupBy<T>(entries: readonly T[], key: (entry: T) => string): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const entry of entries) {
    const k = key(entry);
    const group = groups.get(k);
    if (group) group.push(entry);
    else groups.set(k, [entry]);
  }
  return groups;
}

type TrackedFields = Pick<InventoryItem, "id" | "revision" | "status" | "firstSeenAt" | "aliases" | "identityEvidenceIds">;

interface Observation {
  value: ItemObservation;
  index: number;
}

export function reconcileSnapshot(previous: InventoryState, next: InventorySnapshot): ReconcileResult {
  if (realmKey(previous.realm) !== realmKey(next.realm)) throw new Error("Wrong realm");
  const basedOnSnapshotId = previous.snapshotId;
  if (previous.snapshotId === next.id) return { basedOnSnapshotId, state: jsonCopy(previous), events: [] };
  if (next.observedAt < previous.observedAt) throw new Error("Snapshot is older than current inventory");

  const at = next.observedAt;
  const watermarks = new Map(Object.entries(previous.sourceWatermarks));
  for (const source of previous.sources) {
    if (source.status === "fresh") watermarks.set(source.id, Math.max(watermarks.get(source.id) ?? 0, source.observedAt));
  }
  const merged = new Map<string, SourceRead>();
  for (const source of previous.sources) merged.set(source.id, { ...source, status: "stale" });
  for (const source of next.sources) {
    const copy = { ...source };
    if (copy.status === "fresh" && copy.observedAt < (watermarks.get(copy.id) ?? 0)) copy.status = "stale";
    if (copy.status === "fresh") watermarks.set(copy.id, copy.observedAt);
    merged.set(copy.id, copy);
  }
  const fresh = new Set([...merged.values()].filter((source) => source.status === "fresh").map((source) => source.id));
  const coverage = [...merged.values()].every((source) => source.kind === "currency" || source.status === "fresh");
  const baseline = new Set(previous.baselineSources);

  const live = previous.items.filter((item) => item.status !== "absent");
  const observations: Observation[] = [];
  next.items.forEach((value, index) => {
    if (fresh.has(value.sourceId)) observations.push({ value, index });
  });

  const items: InventoryItem[] = [];
  const events: InventoryEvent[] = [];
  const matched = new Set<InventoryItem>();
  const handled = new Set<Observation>();
  const emit = (type: InventoryEvent["type"], itemId: string, detail = "") => events.push({ type, itemId, at, detail });

  // Each identity text is computed once per record; the passes ask for the same ones again and again.
  const prints = new Map<Observed, string>();
  const printOf = (record: Observed) => {
    let print = prints.get(record);
    if (print === undefined) prints.set(record, (print = fingerprint(record)));
    return print;
  };
  const families = new Map<Observed, string>();
  const familyOf = (record: Observed) => {
    let family = families.get(record);
    if (family === undefined) families.set(record, (family = itemFamily(record)));
    return family;
  };

  // Records are built sharing their inputs' parts and copied once, whole, at the end. Each is one
  // literal written in full: spreading a partial record into it cost more than all the matching.
  const record = (seen: ItemObservation, item: TrackedFields): InventoryItem => ({
    hash: seen.hash,
    name: seen.name,
    baseCode: seen.baseCode,
    sourceId: seen.sourceId,
    location: seen.location,
    quantity: seen.quantity,
    attributes: seen.attributes,
    raw: seen.raw,
    id: item.id,
    revision: item.revision,
    status: item.status,
    firstSeenAt: item.firstSeenAt,
    lastSeenAt: at,
    aliases: item.aliases,
    lastSnapshotId: next.id,
    identityEvidenceIds: item.identityEvidenceIds,
  });

  const update = (item: InventoryItem, observation: Observation) => {
    matched.add(item);
    handled.add(observation);
    const seen = observation.value;
    const revised = printOf(item) !== printOf(seen);
    const moved = item.hash !== seen.hash || item.location !== seen.location || item.sourceId !== seen.sourceId;
    const quantityChange = seen.quantity - item.quantity;
    if (revised) emit("revised", item.id, REVISED_DETAIL);
    else if (moved) emit("moved", item.id, seen.location);
    if (quantityChange !== 0) emit("quantity", item.id, String(quantityChange));
    items.push(
      record(seen, {
        id: item.id,
        revision: item.revision + (revised || quantityChange !== 0 ? 1 : 0),
        status: item.status === "ambiguous" ? "ambiguous" : "present",
        firstSeenAt: item.firstSeenAt,
        aliases: [...new Set([...item.aliases, item.hash])],
        identityEvidenceIds: item.identityEvidenceIds,
      }),
    );
  };

  const create = (observation: Observation, ambiguous: boolean, evidence: string[] = []) => {
    handled.add(observation);
    const seen = observation.value;
    const id = `${PROVISIONAL_ID_PREFIX}${next.id}:${observation.index}`;
    items.push(record(seen, { id, revision: 1, status: ambiguous ? "ambiguous" : "present", firstSeenAt: at, aliases: [], identityEvidenceIds: evidence }));
    emit(ambiguous ? "ambiguous" : baseline.has(seen.sourceId) ? "new" : "baseline", id);
  };

  const evidenceOf = (item: InventoryItem) =>
    item.identityEvidenceIds.length > 0 ? item.identityEvidenceIds : [item.lastSnapshotId || previous.snapshotId, next.id].filter((id) => id !== "");

  const formAmbiguousGroup = (group: Observation[], candidates: InventoryItem[]) => {
    const evidence = [...new Set(candidates.flatMap(evidenceOf))];
    for (const candidate of candidates) {
      matched.add(candidate);
      items.push({ ...candidate, status: "ambiguous", identityEvidenceIds: evidenceOf(candidate) });
      if (candidate.status !== "ambiguous") emit("ambiguous", candidate.id, AMBIGUOUS_DETAIL);
    }
    for (const observation of group) create(observation, true, evidence);
  };

  // Pass 1: by hash, the last live item holding it, when it is of the same family.
  const byHash = new Map<string, InventoryItem>();
  for (const item of live) byHash.set(item.hash, item);
  for (const observation of observations) {
    const candidate = byHash.get(observation.value.hash);
    if (candidate && !matched.has(candidate) && familyOf(candidate) === familyOf(observation.value)) {
      update(candidate, observation);
    }
  }

  // Pass 2: by fingerprint; a single sure match moves, anything else stays ambiguous.
  const liveByFingerprint = groupBy(
    live.filter((item) => !matched.has(item)),
    printOf,
  );
  // With no live item left to match, no group of this pass has a candidate: a first import of a
  // full stash skips writing thousands of fingerprints.
  const pendingByFingerprint =
    liveByFingerprint.size === 0
      ? new Map<string, Observation[]>()
      : groupBy(
          observations.filter((o) => !handled.has(o)),
          (o) => printOf(o.value),
        );
  for (const [print, group] of pendingByFingerprint) {
    const candidates = liveByFingerprint.get(print) ?? [];
    const only = candidates.length === 1 ? candidates[0]! : undefined;
    if (group.length === 1 && only && fresh.has(only.sourceId) && only.status !== "ambiguous") {
      update(only, group[0]!);
    } else if (candidates.length > 0) {
      formAmbiguousGroup(group, candidates);
    }
  }

  // Pass 3: by family; any candidate leaves the identity open.
  const liveByFamily = groupBy(
    live.filter((item) => !matched.has(item)),
    familyOf,
  );
  const pendingByFamily = groupBy(
    observations.filter((o) => !handled.has(o)),
    (o) => familyOf(o.value),
  );
  for (const [family, group] of pendingByFamily) {
    const candidates = liveByFamily.get(family) ?? [];
    if (candidates.length > 0) formAmbiguousGroup(group, candidates);
    else for (const observation of group) create(observation, false);
  }

  const observedFamilies = new Set(observations.map((o) => familyOf(o.value)));
  for (const item of previous.items) {
    if (matched.has(item)) continue;
    const missing = item.status === "present" || (item.status === "ambiguous" && !observedFamilies.has(familyOf(item)));
    if (coverage && missing) {
      items.push({ ...item, status: "absent" });
      emit("absent", item.id, ABSENT_DETAIL);
    } else items.push(item);
  }

  const balanceKey = (balance: { sourceId: string; code: string }) => JSON.stringify([balance.sourceId, balance.code]);
  const currency = [
    ...previous.currency.filter((balance) => !fresh.has(balance.sourceId)),
    ...next.currency.filter((balance) => fresh.has(balance.sourceId)),
  ].map((balance) => ({ ...balance }));
  const oldQuantities = new Map(previous.currency.map((balance) => [balanceKey(balance), balance]));
  const newQuantities = new Map(currency.map((balance) => [balanceKey(balance), balance]));
  const keys = new Map<string, { sourceId: string; code: string }>([...oldQuantities, ...newQuantities]);
  for (const [key, balance] of keys) {
    const change = (newQuantities.get(key)?.quantity ?? 0) - (oldQuantities.get(key)?.quantity ?? 0);
    if (change !== 0 && fresh.has(balance.sourceId) && baseline.has(balance.sourceId)) {
      emit("quantity", "", `${balance.code}: ${change}`);
    }
  }

  const sources = [...merged.values()];
  const baselineSources = [...previous.baselineSources];
  for (const source of sources) {
    if (source.status === "fresh" && !baseline.has(source.id)) baselineSources.push(source.id);
  }
  const state: InventoryState = {
    realm: next.realm,
    snapshotId: next.id,
    observedAt: at,
    items,
    currency,
    sources,
    baselineSources,
    sourceWatermarks: Object.fromEntries(watermarks),
  };
  return { basedOnSnapshotId, state: copySharingFrozen(state), events };
}
