import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AFFIX_NOT_ON_ITEM, AFFIX_SEARCH_UNSUPPORTED, RESIST_KEY } from "../rolls/affix-search";
import { MarketSearchError } from "./market-search-error";
import { parseAsk } from "./market-ask";
import { acceptRows, asInventoryItem, listingSchema, pageSchema, type Listing } from "./market-page";
import { CURRENT_SEASON_ONLY, marketListingUrl, marketSearchUrl, marketWindow, NON_LADDER_REALM_ONLY, seasonStart } from "./market-prices";
import { differences, variant, type VariantRoll } from "./market-variant";
import { item, sampleRealm } from "../../testing/ledger-fixtures";
import { listingRow } from "../../testing/market-fixtures";
import { itKeepsTextLimits } from "../../testing/text-limits";
import type { AffixSearch, InventoryItem, RealmKey } from "../ledger/types";

const NOW = Date.parse("2026-11-15T12:00:00.000Z");
const S14_START = Date.parse("2026-10-23T00:00:00.000Z");

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
});
afterEach(() => {
  vi.useRealTimers();
});

const ladder = sampleRealm();
const nonLadder: RealmKey = { ...ladder, seasonId: "non-ladder", ladder: false };

const ownRare = (overrides: Partial<InventoryItem> = {}): InventoryItem =>
  item({ name: "Storm Loop", baseCode: "rin", attributes: { quality: "rare", modifiers: [] }, ...overrides });

/** A listing row as the market sends it, with a member the reader drops. */
function row(overrides: Record<string, unknown> = {}, itemOverrides: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    _id: "l1",
    user_id: "seller",
    type: "item",
    is_hardcore: false,
    is_ladder: true,
    accepted_offer_id: null,
    price: "2 hr",
    hr_price: 2,
    created_at: "2026-11-01T10:00:00.000Z",
    updated_at: "2026-11-02T10:00:00.000Z",
    item: {
      hash: "seller-hash",
      name: "Storm Loop",
      base_code: "rin",
      quality: { name: "Rare", id: 6 },
      item_level: 80,
      modifiers: [{ name: "maxhp", values: [30], label: "+30 to Life", priority: 5, extra: true }],
      is_ethereal: false,
      corrupted: false,
      desecrated: false,
      socket_count: 0,
      ...itemOverrides,
    },
    ...overrides,
  };
}

describe("season bound and window", () => {
  it.each([
    ["14", S14_START],
    ["s14", S14_START],
  ])("a ladder realm of season %s is bounded by the season's first midnight", (seasonId, bound) => {
    expect(seasonStart({ ...ladder, seasonId })).toBe(bound);
  });

  it("refuses a ladder realm of a season that is not the current one", () => {
    expect(() => seasonStart({ ...ladder, seasonId: "13" })).toThrow(CURRENT_SEASON_ONLY);
    vi.setSystemTime(Date.parse("2026-05-01T00:00:00.000Z"));
    expect(() => seasonStart(ladder)).toThrow(CURRENT_SEASON_ONLY);
    expect(seasonStart({ ...ladder, seasonId: "s13" })).toBe(Date.parse("2026-04-23T00:00:00.000Z"));
  });

  it("bounds no non-ladder realm, but requires its season id", () => {
    expect(seasonStart(nonLadder)).toBeUndefined();
    expect(() => seasonStart({ ...nonLadder, seasonId: "14" })).toThrow(NON_LADDER_REALM_ONLY);
  });

  it("names the window after the ladder flag", () => {
    expect(marketWindow(ladder)).toBe("active-current-season");
    expect(marketWindow(nonLadder)).toBe("active-non-ladder");
  });

  it("links a listing's page with its id as one path segment", () => {
    expect(marketListingUrl("a/b c")).toBe("https://zarn.example/market/listing/a%2Fb%20c");
  });
});

describe("page envelope", () => {
  it.each([
    [{ total: 3, limit: 50, skip: 0, data: [1, "x", null] }, true],
    [{ total: 0, limit: 0, skip: 0, data: [] }, true],
    [{ total: 3, limit: 50, skip: 50, data: [] }, false],
    [{ total: -1, limit: 50, skip: 0, data: [] }, false],
    [{ total: 1.5, limit: 50, skip: 0, data: [] }, false],
    [{ total: 1, limit: 50, skip: 0 }, false],
    [{ total: 1, limit: 50, skip: 0, data: Array.from({ length: 10_001 }, () => 0) }, false],
    [[], false],
  ])("%# reads as a page: %s", (payload, ok) => {
    expect(pageSchema.safeParse(payload).success).toBe(ok);
  });

  it("drops members outside the envelope", () => {
    expect(pageSchema.parse({ total: 0, limit: 50, skip: 0, data: [], more: 1 })).toEqual({ total: 0, limit: 50, skip: 0, data: [] });
  });
});

describe("text limits in UTF-16 code units", () => {
  itKeepsTextLimits([
    ["market row", "item name", 500, (text) => listingSchema.safeParse(listingRow("l1", "1 HR", { name: text })).success],
    [
      "market row",
      "modifier label",
      1000,
      (text) => listingSchema.safeParse(listingRow("l1", "1 HR", { modifiers: [{ name: "m", values: [1], label: text }] })).success,
    ],
    ["market row", "price", 2000, (text) => listingSchema.safeParse(listingRow("l1", text)).success],
  ]);
});

describe("row acceptance", () => {
  const accepted = (element: unknown, own = ownRare(), realm = ladder) => acceptRows([element], own, realm, NOW, seasonStart(realm)).length === 1;
  const unique = item({ name: "Harlequin Crest", baseCode: "uap", attributes: { quality: " Unique ", modifiers: [] } });

  it.each<[string, unknown, boolean, InventoryItem?, RealmKey?]>([
    ["a plain open listing", row(), true],
    ["an empty accepted offer", row({ accepted_offer_id: "" }), true],
    ["an accepted offer", row({ accepted_offer_id: "o1" }), false],
    ["another hardcore flag", row({ is_hardcore: true }), false],
    ["another ladder flag", row({ is_ladder: false }), false],
    ["an unreadable creation time", row({ created_at: "soon" }), false],
    ["a creation before the epoch", row({ created_at: "1960-01-01T00:00:00.000Z" }), false],
    ["an update before the creation", row({ updated_at: "2026-10-31T00:00:00.000Z" }), false],
    ["an update after the read", row({ updated_at: "2026-11-15T12:00:01.000Z" }), false],
    ["a creation before the season", row({ created_at: "2026-10-22T23:59:59.999Z" }), false],
    ["an old listing on a non-ladder realm", row({ is_ladder: false, created_at: "2020-01-01T00:00:00.000Z" }), true, ownRare(), nonLadder],
    ["another quality", row({}, { quality: { name: "Magic" } }), false],
    ["the quality in other case and blanks", row({}, { quality: { name: " RARE " } }), true],
    ["another base code", row({}, { base_code: "amu" }), false],
    ["a base code in another case", row({}, { base_code: "RIN" }), false],
    ["a named item of another base by its name", row({}, { name: "harlequin crest ", base_code: "xap", quality: { name: "Unique" } }), true, unique],
    ["a named item of another name", row({}, { name: "Peasant Crown", base_code: "uap", quality: { name: "Unique" } }), false, unique],
    ["a type other than item", row({ type: "service" }), false],
    ["a price note over 2,000 characters", row({ price: "x".repeat(2001) }), false],
    ["a negative HR price", row({ hr_price: -1 }), false],
    ["21 sockets", row({}, { socket_count: 21 }), false],
    ["201 modifiers", row({}, { modifiers: Array.from({ length: 201 }, () => ({ name: "maxhp", values: [1] })) }), false],
    ["a modifier with 11 values", row({}, { modifiers: [{ name: "maxhp", values: Array.from({ length: 11 }, () => 1) }] }), false],
    ["a modifier label over 1,000 characters", row({}, { modifiers: [{ name: "maxhp", values: [1], label: "x".repeat(1001) }] }), false],
    ["a text among the values", row({}, { modifiers: [{ name: "maxhp", values: ["1"] }] }), false],
    ["an item name over 500 characters", row({}, { name: "x".repeat(501) }), false],
    ["an item level of 120", row({}, { item_level: 120 }), true],
    ["a corruption given as one text", row({}, { corruptions: "dmg%" }), true],
    ["21 socketed children", row({}, { socketed: Array.from({ length: 21 }, () => ({ modifiers: [] })) }), false],
  ])("%s: accepted %s", (_, element, ok, own, realm) => {
    expect(accepted(element, own, realm)).toBe(ok);
  });

  it("keeps the first accepted copy of an id; a refused row reserves nothing", () => {
    const rows = [row({ _id: "a", accepted_offer_id: "sold" }), row({ _id: "a", price: "second" }), row({ _id: "a", price: "third" }), row({ _id: "b" })];
    const kept = acceptRows(rows, ownRare(), ladder, NOW, S14_START);
    expect(kept.map(({ row: { _id, price } }) => [_id, price])).toEqual([
      ["a", "second"],
      ["b", "2 hr"],
    ]);
    expect(kept[0]).toMatchObject({ createdAt: Date.parse("2026-11-01T10:00:00.000Z"), updatedAt: Date.parse("2026-11-02T10:00:00.000Z") });
  });

  it("never looks past the 50th element", () => {
    const rows = [...Array.from({ length: 50 }, () => "junk"), row()];
    expect(acceptRows(rows, ownRare(), ladder, NOW, S14_START)).toEqual([]);
  });

  it("searches a stored ' unique' by its name, not its base", () => {
    const other = row({}, { name: "Peasant Crown", base_code: "uap", quality: { name: "Unique" } });
    expect(acceptRows([other], unique, ladder, NOW, S14_START)).toEqual([]);
  });
});

describe("a listing as an inventory item", () => {
  const read = (overrides: Record<string, unknown> = {}, itemOverrides: Record<string, unknown> = {}): Listing =>
    listingSchema.parse(row(overrides, itemOverrides));

  it("replaces the identity and attributes, keeps the own bookkeeping and holds only read members in raw", () => {
    const own = ownRare({ attributes: { quality: "rare", socketContents: ["x"], modifiers: [] } });
    const listing = asInventoryItem(read({}, { corruptions: ["dmg%"], socketed_count: 1, item_level: 120 }), own);
    expect(listing).toEqual({
      ...own,
      id: "l1",
      name: "Storm Loop",
      baseCode: "rin",
      quantity: 1,
      raw: {
        name: "Storm Loop",
        base_code: "rin",
        quality: { name: "Rare" },
        modifiers: [{ name: "maxhp", values: [30], label: "+30 to Life", priority: 5 }],
        is_ethereal: false,
        corrupted: false,
        desecrated: false,
        socket_count: 0,
        socketed_count: 1,
        corruptions: ["dmg%"],
      },
      attributes: {
        quality: "rare",
        sockets: 0,
        occupiedSockets: 1,
        ethereal: false,
        corrupted: false,
        desecration: "false",
        corruptionRolls: ["dmg%"],
        modifiers: [{ name: "maxhp", values: [30] }],
      },
    });
  });

  it.each([
    [
      [
        { name: "quantity", values: [4] },
        { name: "quantity", values: [9] },
      ],
      4,
    ],
    [[{ name: "quantity", values: [] }], 1],
    [[], 1],
  ])("reads the quantity from %j as %d", (modifiers, quantity) => {
    expect(asInventoryItem(read({}, { modifiers }), ownRare()).quantity).toBe(quantity);
  });

  it.each([
    ["dmg%", ["dmg%"]],
    [null, []],
    [undefined, []],
  ])("reads corruptions %j as %j", (corruptions, rolls) => {
    expect(asInventoryItem(read({}, { corruptions }), ownRare()).attributes.corruptionRolls).toEqual(rolls);
  });

  it("fills the modifier defaults", () => {
    const listing = asInventoryItem(read({}, { modifiers: [{ name: "maxhp", values: [3] }] }), ownRare());
    expect(listing.raw.modifiers).toEqual([{ name: "maxhp", values: [3], label: "", priority: 0 }]);
  });
});

describe("variant and differences", () => {
  const skill = (key: string, value: number | null, uncertain = false): VariantRoll => ({ key, value, important: true, uncertain });
  const plain: VariantRoll = { key: "maxhp", value: 30, important: false, uncertain: false };

  it("writes its key as the twelve members in their stored order", () => {
    const charm = item({
      name: "Grand Charm",
      baseCode: "cm3",
      quantity: 1,
      attributes: {
        quality: "magic",
        sockets: 2,
        occupiedSockets: 2,
        ethereal: true,
        desecration: "true",
        corruptionRolls: ["b", "a"],
        modifiers: [],
      },
      raw: {
        is_identified: false,
        socketed: [
          {
            name: "Ral Rune",
            base_code: "r08",
            modifiers: [
              { name: "fireresist", values: [30] },
              { name: "firemaxdam", values: [5] },
            ],
          },
          { modifiers: [] },
        ],
      },
    });
    const result = variant(charm, [skill("item_singleskill{54}", 3), plain, skill("item_addskill_tab{8}", null)]);
    expect(result.key).toBe(
      '{"baseCode":"cm3","quantity":1,"occupiedSockets":2,' +
        '"socketContents":["[\\"Ral Rune\\",\\"r08\\",[\\"[\\\\\\"firemaxdam\\\\\\",[5]]\\",\\"[\\\\\\"fireresist\\\\\\",[30]]\\"]]","[null,null,[]]"],' +
        '"ethereal":true,"corrupted":false,"desecrated":true,"sockets":2,"identified":false,"runeword":false,' +
        '"corruptionRolls":["a","b"],"skills":[["item_addskill_tab{8}",null],["item_singleskill{54}",3]]}',
    );
    expect(result.uncertain).toBe(true);
  });

  it("reads absent attributes as their plain defaults, the saved socket contents when raw has none", () => {
    const own = item({ attributes: { quality: "rare", socketContents: ["z", "a"], modifiers: [] }, raw: { is_runeword: true } });
    expect(variant(own, [plain])).toEqual(
      expect.objectContaining({
        occupiedSockets: 0,
        socketContents: ["a", "z"],
        ethereal: false,
        corrupted: false,
        desecrated: false,
        sockets: 0,
        identified: null,
        runeword: true,
        corruptionRolls: [],
        skills: [],
        uncertain: false,
      }),
    );
  });

  it("is uncertain when more sockets are occupied than contents are known", () => {
    expect(variant(item({ attributes: { quality: "rare", occupiedSockets: 1, modifiers: [] } }), []).uncertain).toBe(true);
  });

  it("lists each difference in its order and names the listing's values", () => {
    const own = variant(item({ raw: { is_identified: true } }), [skill("item_allskills", 2)]);
    const other = variant(
      item({
        baseCode: "xap",
        quantity: 2,
        attributes: {
          quality: "unique",
          occupiedSockets: 1,
          socketContents: ["r"],
          ethereal: true,
          corrupted: true,
          desecration: "true",
          sockets: 1,
          corruptionRolls: ["dmg%"],
          modifiers: [],
        },
        raw: { is_runeword: true },
      }),
      [skill("item_allskills", null)],
    );
    expect(differences(own, other)).toEqual([
      "Different base (xap)",
      "Different quantity (2)",
      "Different socket contents",
      "Different ethereal state",
      "Different corruption state",
      "Different desecration state",
      "Different sockets (1)",
      "Different identification state",
      "Different runeword state",
      "Different corruption rolls",
      "Different skill rolls",
      "Natural skill rolls could not be verified",
    ]);
  });

  it("matches an equal variant, but never an uncertain one", () => {
    const own = variant(item(), [skill("item_allskills", 2)]);
    expect(differences(own, variant(item(), [skill("item_allskills", 2)]))).toEqual([]);
    const unsure = variant(item(), [skill("item_allskills", 2, true)]);
    expect(unsure.key).toBe(own.key);
    expect(differences(own, unsure)).toEqual(["Natural skill rolls could not be verified"]);
  });

  it("reads a listing's desecrated false like an own item without a desecration state", () => {
    const listing = asInventoryItem(listingSchema.parse(row()), ownRare());
    expect(differences(variant(ownRare(), []), variant(listing, []))).toEqual([]);
  });
});

describe("asks", () => {
  it.each<[string, number | undefined, ReturnType<typeof parseAsk>]>([
    ["12 hrs", undefined, { amount: 12, currency: "HR" }],
    [" .5 WSS ", undefined, { amount: 0.5, currency: "WSS" }],
    ["3hr", 9, { amount: 3, currency: "HR" }],
    ["1.25 Hr", undefined, { amount: 1.25, currency: "HR" }],
    ["0 hr", 3, { amount: 3, currency: "HR" }],
    ["offers", 3, { amount: 3, currency: "HR" }],
    ["2 wss or offer", 3, undefined],
    ["WSS only", 3, undefined],
    ["offers", 0, undefined],
    ["offers", undefined, undefined],
    ["12. hr", undefined, undefined],
    ["1e3 hr", undefined, undefined],
    ["", 4, { amount: 4, currency: "HR" }],
  ])("%j with hr_price %s", (note, hrPrice, ask) => {
    expect(parseAsk(note, hrPrice)).toEqual(ask);
  });
});

describe("the market search", () => {
  const FIXTURE = resolve(__dirname, "../../../../../../fixtures/market-queries.json");
  const searches = (JSON.parse(readFileSync(FIXTURE, "utf8")) as { marketSearches: { label: string; query: string }[] }).marketSearches;
  const query = (label: string) => searches.find((search) => search.label === label)?.query;
  const realmOf = (hardcore: boolean, isLadder: boolean): RealmKey => (isLadder ? { ...ladder, hardcore } : { ...nonLadder, hardcore });
  const lines = (...modifiers: { name: string; values: number[] }[]) => ({ modifiers });
  const saved = (name: string, baseCode: string, quality: string, modifiers: { name: string; values: number[] }[] = [], raw: Record<string, unknown> = {}) =>
    item({ name, baseCode, attributes: { quality, modifiers }, raw: { ...lines(...modifiers), ...raw } });
  const tab = (value: number) => ({ name: "item_addskill_tab", values: [value, 1] });

  it.each<[string, InventoryItem, RealmKey, AffixSearch?]>([
    ["rare ring, softcore non-ladder, no modifier filters", saved("Storm Loop", "rin", "rare"), realmOf(false, false)],
    [
      "rare helm, softcore ladder, three filters: any resistance, one skill, life",
      saved("Doom Visor", "uhm", "rare", [
        { name: "fireresist", values: [20] },
        { name: "item_singleskill", values: [54, 3] },
        { name: "maxhp", values: [30] },
      ]),
      realmOf(false, true),
      { version: 1, keys: ["maxhp", "item_singleskill{54}", RESIST_KEY] },
    ],
    [
      "crafted amulet, hardcore ladder, one filter",
      saved("Caster Amulet", "amu", "crafted", [{ name: "item_fastercastrate", values: [10] }]),
      realmOf(true, true),
      { version: 1, keys: ["item_fastercastrate"] },
    ],
    ["magic grand charm, softcore non-ladder, its skill tab", saved("Grand Charm", "cm3", "magic", [tab(8)]), realmOf(false, false)],
    ["magic grand charm, softcore ladder, skill tab 0", saved("Grand Charm", "cm3", "magic", [tab(0)]), realmOf(false, true)],
    ["magic grand charm without a skill tab", saved("Grand Charm", "cm3", "magic", [{ name: "maxhp", values: [20] }]), realmOf(false, false)],
    ["unique by name, softcore ladder", saved("Harlequin Crest", "uap", "unique"), realmOf(false, true)],
    ["set item by name with an apostrophe, hardcore non-ladder", saved("Tal Rasha's Guardianship", "uui", "set"), realmOf(true, false)],
    ["runeword by name, softcore non-ladder", saved("Enigma", "uui", "runeword"), realmOf(false, false)],
    ["a name holding every pattern character", saved("A.B*C+D?E^F$G{H}I(J)K|L[M]N\\O", "rin", "unique"), realmOf(false, false)],
    ["low quality base item, softcore non-ladder", saved("Short Sword", "lsd", "low quality"), realmOf(false, false)],
    [
      "rare runeword by name, softcore non-ladder",
      saved("Spirit", "crs", "rare", [{ name: "maxhp", values: [30] }], { is_runeword: true }),
      realmOf(false, false),
    ],
    ["unique stored with blanks around its quality, by name", saved("Harlequin Crest", "uap", " unique "), realmOf(false, true)],
  ])("%s, as the gateway's fixture holds it", (label, own, realm, affixSearch) => {
    expect(query(label)).toBeDefined();
    expect(marketSearchUrl(own, realm, affixSearch)).toBe(`https://api.zarn.example/market/listing?${query(label)}`);
  });

  it("keeps its fixed pairs first, each key once, and the season bound last", () => {
    const keys = [...new URL(marketSearchUrl(saved("Storm Loop", "rin", "rare"), ladder)).searchParams.keys()];
    expect(keys).toEqual([
      "type",
      "$limit",
      "$skip",
      "accepted_offer_id",
      "$sort[bumped_at]",
      "is_hardcore",
      "is_ladder",
      "item.quality.name",
      "item.base_code",
      "updated_at[$gte]",
    ]);
  });

  it.each([
    ["a magic item given an affix search", saved("Ring", "rin", "magic"), { version: 1, keys: [] }, AFFIX_SEARCH_UNSUPPORTED],
    ["an affix the item lacks", saved("Storm Loop", "rin", "rare"), { version: 1, keys: ["maxhp"] }, AFFIX_NOT_ON_ITEM],
    ["a profile of another version", saved("Storm Loop", "rin", "rare"), { version: 2, keys: [] }, "invalidMarketQuery"],
  ])("refuses %s with the market search error", (_, own, affixSearch, message) => {
    expect(() => marketSearchUrl(own, ladder, affixSearch as AffixSearch)).toThrow(new MarketSearchError("invalidMarketQuery", message));
  });

  it("refuses a realm outside the current season with a plain error", () => {
    expect(() => marketSearchUrl(saved("Storm Loop", "rin", "rare"), { ...ladder, seasonId: "13" })).toThrow(CURRENT_SEASON_ONLY);
  });
});
