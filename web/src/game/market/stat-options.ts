import { lazy } from "../../lib/lazy";
import { DAMAGE_KEY, MAX_DAMAGE_NAMES } from "./damage-key";
import { SITE_STAT_OPTIONS } from "./stat-options.data";
import { parseStatKey } from "./stat-key";

export interface StatOption {
  key: string;
  /** The line's display text with "{X}" where the value goes ("{X}-{Y}" for a damage pair). */
  label: string;
}

/**
 * Elemental damage comes as one pair line under the element's "dam" name or its min name, so the
 * site's separate min and max rows would match nothing: the min row's place takes a pair entry.
 */
const ELEMENTAL_PAIR_ENTRIES: ReadonlyMap<string, StatOption> = new Map([
  ["firemindam", { key: "firedam|firemindam[1]", label: "Adds {X}-{Y} Fire Damage" }],
  ["lightmindam", { key: "lightdam|lightmindam[1]", label: "Adds {X}-{Y} Lightning Damage" }],
  ["magicmindam", { key: "magicdam|magicmindam[1]", label: "Adds {X}-{Y} Magic Damage" }],
  ["coldmindam", { key: "colddam|coldmindam[1]", label: "Adds {X}-{Y} Cold Damage" }],
  ["poisonmindam", { key: "poisondam|poisonmindam[1]", label: "+{X} Poison Damage" }],
]);

const DROPPED_ELEMENTAL_MAX_KEYS: ReadonlySet<string> = new Set(["firemaxdam", "lightmaxdam", "magicmaxdam", "coldmaxdam", "poisonmaxdam"]);

const PHYSICAL_DAMAGE_ENTRY: StatOption = { key: DAMAGE_KEY, label: "Adds {X}-{Y} Damage" };
const PHYSICAL_MAX_DAMAGE_PREFIX = `${MAX_DAMAGE_NAMES[0]}|`;

const SINGLE_SKILL_KEY = /^item_singleskill\{(\d+)\}$/;
const SINGLE_SKILL_LABEL = /^\+\{X\} to (.+?)( \(\w+\))?$/;
const TRIGGER_KEY = /^item_skillon\w+$/;
const TRIGGER_SKILL_WORD = " skill ";

function siteEntries(): StatOption[] {
  const entries: StatOption[] = [];
  for (const [key, label] of SITE_STAT_OPTIONS) {
    const pair = ELEMENTAL_PAIR_ENTRIES.get(key);
    if (pair) entries.push(pair);
    else if (DROPPED_ELEMENTAL_MAX_KEYS.has(key)) continue;
    else {
      if (key.startsWith(PHYSICAL_MAX_DAMAGE_PREFIX)) entries.push(PHYSICAL_DAMAGE_ENTRY);
      entries.push({ key, label });
    }
  }
  return entries;
}

/**
 * Skill name to ids, from the single-skill rows: a class skill opens an entry, and a class-less row
 * of the same name joins it; class-less rows of no class skill are left out.
 */
function skillIds(): Map<string, number[]> {
  const skills = new Map<string, number[]>();
  for (const [key, label] of SITE_STAT_OPTIONS) {
    const id = SINGLE_SKILL_KEY.exec(key)?.[1];
    const named = SINGLE_SKILL_LABEL.exec(label);
    if (id === undefined || !named) continue;
    const name = named[1] ?? "";
    const ids = skills.get(name);
    if (ids) ids.push(Number(id));
    else if (named[2] !== undefined) skills.set(name, [Number(id)]);
  }
  return skills;
}

/**
 * The market filters chance-to-cast lines on the skill in value 1, so each trigger gets one entry per
 * skill. Thousands of entries are made while the page loads: each skill's ids are joined and each
 * label split once.
 */
function chanceToCastEntries(): StatOption[] {
  const skills = [...skillIds()].map(([skill, ids]) => [skill, ids.join("|")] as const);
  const entries: StatOption[] = [];
  for (const [trigger, label] of SITE_STAT_OPTIONS) {
    const at = label.indexOf(TRIGGER_SKILL_WORD);
    if (!TRIGGER_KEY.test(trigger) || at < 0) continue;
    const before = label.slice(0, at);
    const after = label.slice(at + TRIGGER_SKILL_WORD.length);
    for (const [skill, ids] of skills) entries.push({ key: `${trigger}{*,${ids}}[0]`, label: `${before} ${skill} ${after}` });
  }
  return entries;
}

export const STAT_OPTIONS: readonly StatOption[] = [...siteEntries(), ...chanceToCastEntries()];

/** The options by key, by their joined stat names and by each member name of a multi-stat key. */
const optionIndex = lazy(() => {
  const byKey = new Map<string, StatOption>();
  const byNames = new Map<string, StatOption>();
  const byMember = new Map<string, StatOption>();
  for (const option of STAT_OPTIONS) {
    byKey.set(option.key, option);
    const { names, pins } = parseStatKey(option.key);
    if (pins.length > 0) continue;
    const joined = names.join("|");
    if (!byNames.has(joined)) byNames.set(joined, option);
    if (names.length < 2) continue;
    for (const name of names) if (!byMember.has(name)) byMember.set(name, option);
  }
  return { byKey, byNames, byMember };
});

/** The label template of any key; a key that no option explains is its own label. */
export function statLabel(key: string): string {
  const { byKey, byNames, byMember } = optionIndex();
  const exact = byKey.get(key);
  if (exact) return exact.label;
  const { names } = parseStatKey(key);
  const named = byNames.get(names.join("|"));
  if (named) return named.label;
  for (const name of names) {
    const option = byKey.get(name);
    if (option) return option.label;
  }
  for (const name of names) {
    const option = byMember.get(name);
    if (option) return option.label;
  }
  return key;
}
