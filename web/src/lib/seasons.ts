/** One of Zarn's ladder seasons; dates are UTC calendar dates written YYYY-MM-DD. */
export interface Season {
  id: string;
  label: string;
  startDate: string;
  endDate: string | null;
}

/** Newest first. */
export const SEASONS: readonly Season[] = [
  { id: "s14", label: "Alliance (S14)", startDate: "2026-10-23", endDate: null },
  { id: "s13", label: "Betrayal (S13)", startDate: "2026-04-23", endDate: "2026-10-22" },
  { id: "s12", label: "Suffering (S12)", startDate: "2025-10-25", endDate: "2026-04-22" },
];

const UTC_DATE_LENGTH = "YYYY-MM-DD".length;

/** The seasons that have started by `now`; a season starts at 00:00 UTC of its start date. */
export function startedSeasons(seasons: readonly Season[] = SEASONS, now: Date | number = Date.now()): Season[] {
  const today = new Date(now).toISOString().slice(0, UTC_DATE_LENGTH);
  return seasons.filter((season) => season.startDate <= today);
}

/** The latest started season, or the latest of all when none has started yet. */
export function getCurrentSeason(seasons: readonly Season[] = SEASONS, now: Date | number = Date.now()): Season | undefined {
  const started = startedSeasons(seasons, now);
  const candidates = started.length > 0 ? started : [...seasons];
  // Array sort is stable, so the given order decides among equal dates.
  return candidates.sort((a, b) => (a.startDate < b.startDate ? 1 : a.startDate > b.startDate ? -1 : 0))[0];
}
