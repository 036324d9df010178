import { describe, expect, it } from "vitest";
import english from "./locales/en/orvane.json";
import { SUPPORTED_LANGUAGES, type SupportedLanguage } from "./languages";
import { localePath, type TextTree } from "./resources";

/** Every key of the interface texts, by group: the English file must hold exactly these. */
const INTERFACE_TEXT_KEYS: Readonly<Record<string, string>> = {
  "": "title, localMode, workshop, headline, description, loadSample, nextSample, importSnapshot, previewTitle, previewNotice, sqlite, volatile, season, hardcore, softcore, ladder, nonLadder, lastSnapshot, overview, trackedItems, firstSeen, priceChecks, thresholdAlerts, alertMessage, views, ready, working, onlyNew, selected, priceSelected, identityNote, priceOne, priceItem, selection, item, location, estimate, stateLabel, actions, selectItem, tracked, sampleEstimate, reviewListing, noItems, cancel, noChecks, noHistory, currency, savedDraft, thresholdTitle, thresholdHelp, currentThreshold, apply, listingPreview, close, draftNotice, price, note, saveDraft, evidence, checkedAt, footer, manualTrade, sampleRealmOnly, sampleComplete, sourceFreshness, sourceLastSuccess, thresholdReview, reviewAlert",
  tabs: "inventory, checks, history, listings",
  state: "unpriced, queued, running, succeeded, failed, cancelled, stale, ambiguous, review",
  events: "baseline, new, moved, quantity, absent, revised, ambiguous",
  sourceStatus: "fresh, stale, failed",
  market:
    "askingPrice, savedOlder, view, viewItem, resultTitle, savedNotice, manualHelp, broadMatches, closestMatches, pageSample, groupHelp, truncated, groups, matchesYours, otherVariant, median, notesOnly, rollBreakdown, rollHelp, yourRoll, listingCount, savedListings, openListing, linkError, basis.exact, basis.nearest, basis.none, comparisonConfidence, comparisonHelp, confidence.high, confidence.medium, confidence.low, confidence.insufficient, askingRange, legacyAnalysis, usedForEstimate, excludedFromEstimate, contextOnly, affixDifferences, affix, yourItem, listingItem, differenceImpact, impact.minor, impact.major, impact.unknown, nearestBadge, cooldown, checkStates.cooldown, checkStates.batchStopped, checkErrors.cooldown, checkErrors.batchStopped, checkErrors.invalidMarketQuery, checkErrors.invalidResponse, noMatches",
  inspection:
    "inspect, itemDetails, close, max, nearMax, uncertain, ownRoll, combinedRange, rangeDetails, unverifiedRange, damage, oneHandedDamage, twoHandedDamage, missileDamage, unidentified, defense, durability, required.strength, required.dexterity, required.level, itemLevel, noAffixes, ethereal, socketed, corrupted, desecrated, socketContents, socketedItem, legend, affixTierNote",
  manual:
    "title, description, sessionNotice, signIn, finish, finishHelp, openBrowser, signedIn, account, chooseAccount, mode, ladder, refresh, signOut, wait, requestCount, readOnly, coverageTitle, coverageNotice, errors.requestFailed, errors.invalidResponse, errors.sessionExpired, errors.refused, errors.notReady, errors.signInExpired, errors.cooldown, errors.budget, errors.chooseAccount, errors.browserFailed, errors.notFound",
  listingQueue:
    "enqueue, submitHelp, alreadyQueued, title, pending, help, countdown, waiting, ready, position, dismiss, results, states.queued, states.cancelled",
  listing:
    "title, review, reviewHelp, suggested, amount, create, check, view, submitHelp, uncertainHelp, error, states.preview, states.submitting, states.confirmed, states.uncertain, states.failed, quantity, unsaved, unsavedFailed, saveReceipt, manage",
  corruption:
    "title, help, source, odds, assumptions, fields.cleanValue, fields.shardCost, fields.brickValue, fields.modifierValue, fields.socketsValue, net, delta, scenarioOnly, incomplete, exclusions.unsupported-season, exclusions.item-not-present, exclusions.unsupported-item, exclusions.unsupported-quality, exclusions.already-corrupted, exclusions.desecrated, exclusions.runeword, exclusions.unidentified, exclusions.unknown-item-state, cleanValueReview, advanced, market.currency, market.corruptedMedian, market.cleanMedian, market.outcomeMedian, market.confidence, market.survivorCaveat, market.credibleInterval, market.posteriorMethod, market.posteriorCaveat, market.breakEven, market.breakEvenAssumptions, market.evidence, market.checkedAt, market.selectedListings, market.outcomes.modifier, market.outcomes.sockets, market.missing.corrupted, market.missing.clean, market.missing.modifier, market.missing.sockets, market.missing.not-socketable, market.reasons.sparse, market.reasons.uncertain, market.reasons.material, market.reasons.wide, market.reasons.stale, market.reasons.truncated, market.reasons.affix-search, market.reasons.missing-outcome, market.sample, market.excluded, targets.title, targets.gameplay, targets.gameplayHelp, targets.noGuidance, targets.observed, targets.currency, targets.noPrices, targets.ranking, targets.caveat, targets.sockets, targets.unknownSockets, targets.maximum, targets.bonus, targets.total, targets.sample, targets.thin, targets.premium, targets.missingClean, targets.more, targets.uncertainRoll, targets.stats.skills, targets.stats.fcr, targets.stats.ias, targets.stats.damage, targets.stats.mf, targets.stats.frw, targets.stats.defense, targets.reasons.facets, targets.reasons.flexible, targets.reasons.skills, targets.reasons.caster, targets.reasons.attack, targets.reasons.mf, targets.reasons.movement, targets.reasons.defense, targets.details",
  inventory:
    "controls, search, searchPlaceholder, quality, allQualities, stashLocation, allLocations, priceState, priceStates.all, priceStates.unchecked, priceStates.saved, priceStates.review, priceStates.failed, selectedOnly, clearFilters, visibleCount, selectVisible, deselectAll, hiddenSelected, noMatchingItems",
  listingManagement:
    "title, help, empty, unknownItem, unknownLocation, listingId, absentItem, itemDetailsUnavailable, states.active, states.submitting, states.uncertain, states.failed, states.withdrawn, states.sold, states.saleUndone, delete, sold, confirmDelete, confirmSold, deleteHelp, soldHelp, confirmSoldAction, uncertainHelp, unsaved, error, undoSold, confirmUndo, undoHelp, saleRecordedAt, saleCorrectedAt, relistHelp, refreshError",
  affixSearch:
    "title, help, scope, defaults, recommend, clear, selected, observed, recommended, noOptions, baseOnly, submit, refine, refineItem, batchHelp, saved, presence",
  priceScale:
    "title, reference, sample, currency, assumedRate, rate, displayOnly, invalidRate, noReference, incomplete, separated, chart, lower, middle, higher, listingAsk, yourAsk, referenceMarker, listingMarkers, log, linear, help, evidence, differentGroups, sourceGroup, differenceDirection, details, noSameSkill",
};

/** The two keys that carry plural forms; every other key is a single text. */
const PLURAL_KEYS = ["corruption.market.sample", "corruption.market.excluded"];

/** The plural forms each language's texts carry. */
const PLURAL_FORMS: Record<SupportedLanguage, string[]> = {
  en: ["one", "other"],
  de: ["one", "other"],
  fr: ["one", "many", "other"],
  ru: ["one", "few", "many", "other"],
  es: ["one", "many", "other"],
  "pt-BR": ["one", "many", "other"],
  pl: ["one", "few", "many", "other"],
  "zh-CN": ["other"],
};

const localeFiles = import.meta.glob<TextTree>("./locales/*/orvane.json", { eager: true, import: "default" });

function leaves(tree: TextTree, prefix = ""): Map<string, string> {
  const found = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const path = prefix + name;
    if (typeof value === "string") found.set(path, value);
    else for (const [key, text] of leaves(value, `${path}.`)) found.set(key, text);
  }
  return found;
}

const placeholders = (text: string) => [...new Set(text.match(/\{\{[^}]*\}\}/g) ?? [])].sort();

/** Groups the leaves of one language by key, with the plural forms found under each. */
function keyForms(texts: Map<string, string>) {
  const forms = new Map<string, Map<string, string>>();
  for (const [leaf, text] of texts) {
    const plural = PLURAL_KEYS.find((key) => leaf.startsWith(`${key}_`));
    const key = plural ?? leaf;
    const form = plural ? leaf.slice(plural.length + 1) : "";
    if (!forms.has(key)) forms.set(key, new Map());
    forms.get(key)!.set(form, text);
  }
  return forms;
}

const expectedKeys = Object.entries(INTERFACE_TEXT_KEYS)
  .flatMap(([group, names]) => names.split(", ").map((name) => (group ? `${group}.${name}` : name)))
  .sort();

const englishForms = keyForms(leaves(english as TextTree));

describe("English texts", () => {
  it("hold exactly the interface keys", () => {
    expect(expectedKeys).toHaveLength(431);
    expect([...englishForms.keys()].sort()).toEqual(expectedKeys);
  });

  it("use 74 keys with placeholders", () => {
    const withPlaceholders = [...englishForms.values()].filter((forms) => [...forms.values()].some((text) => placeholders(text).length > 0));
    expect(withPlaceholders).toHaveLength(74);
  });
});

describe("plural forms", () => {
  it.each(SUPPORTED_LANGUAGES)("of %s are the categories of its plural rules", (language) => {
    expect([...new Intl.PluralRules(language).resolvedOptions().pluralCategories].sort()).toEqual([...PLURAL_FORMS[language]].sort());
  });
});

const translated = SUPPORTED_LANGUAGES.filter((language) => language !== "en");

describe.each(translated)("%s texts", (language) => {
  const file = localeFiles[localePath(language, "orvane")];
  const forms = keyForms(leaves(file ?? {}));

  it("are compiled into the page", () => {
    expect(file).toBeDefined();
  });

  it("hold the same keys as English", () => {
    expect([...forms.keys()].sort()).toEqual(expectedKeys);
  });

  it("carry the plural forms of the language", () => {
    for (const key of PLURAL_KEYS) {
      expect([...forms.get(key)!.keys()].sort(), key).toEqual([...PLURAL_FORMS[language]].sort());
    }
  });

  it("keep every placeholder of the English text and add none", () => {
    for (const [key, englishTexts] of englishForms) {
      const wanted = placeholders([...englishTexts.values()].join(" "));
      for (const [form, text] of forms.get(key) ?? []) {
        expect(placeholders(text), `${key} ${form}`).toEqual(wanted);
      }
    }
  });

  it("are non-empty", () => {
    for (const [key, texts] of forms) for (const text of texts.values()) expect(text.trim(), key).not.toBe("");
  });
});
