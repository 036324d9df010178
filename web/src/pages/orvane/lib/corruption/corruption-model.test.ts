import { describe, expect, it } from "vitest";
import { STAT_RANGE_DATA } from "@/game/tables/stat-ranges.data";
import { BUILD_SETTINGS } from "@/build-settings";
import { CORRUPTION_RULES, corruptionModel, knownBoolean, knownSockets, type CorruptionModel } from "./corruption-model";
import { typeChain } from "@/game/rules/stat-ranges";
import { corruptibleItem } from "../../testing/corruption-fixtures";
import { item } from "../../testing/ledger-fixtures";

const CLASSES = ["tors", "shld", "helm", "glov", "boot", "belt", "amul", "ring"];
const refused = (reason: string) => ({ eligible: false, reason });
const CAN_ADD: CorruptionModel = { eligible: true, socketMode: "can-add", probabilities: { brick: 0.25, modifier: 0.5, sockets: 0.25 } };
const SOCKETED: CorruptionModel = { eligible: true, socketMode: "already-socketed", probabilities: { brick: 0.25, modifier: 0.75, sockets: 0 } };
const NOT_SOCKETABLE: CorruptionModel = { eligible: true, socketMode: "not-socketable", probabilities: { brick: 0.25, modifier: 0.75, sockets: 0 } };

describe("corruption rules", () => {
  it("link the season's Corruptions page over HTTPS on the site's domain", () => {
    const url = new URL(CORRUPTION_RULES.sourceUrl);
    expect(CORRUPTION_RULES.seasonId).toBe("14");
    expect(url.protocol).toBe("https:");
    expect(url.hostname.endsWith(`.${BUILD_SETTINGS.siteDomain}`)).toBe(true);
    expect(`${url.pathname}${url.search}`).toBe("/wiki/Corruptions?oldid=24406");
  });
});

describe("corruptionModel", () => {
  const sword = corruptibleItem("7wa");

  it.each([
    ["14", CAN_ADD],
    ["s14", CAN_ADD],
    ["S14", CAN_ADD],
    [" 14 ", CAN_ADD],
    ["13", refused("unsupported-season")],
    ["014", refused("unsupported-season")],
    ["ss14", refused("unsupported-season")],
    ["non-ladder", refused("unsupported-season")],
  ])("reads the season id %j", (season, model) => {
    expect(corruptionModel(sword, season)).toEqual(model);
  });

  it("checks in order: season, presence, runeword, quality, base", () => {
    const corruptRuneword = corruptibleItem("7wa", { attributes: { corrupted: true }, raw: { is_runeword: true } });
    expect(corruptionModel({ ...corruptRuneword, status: "absent" }, "13")).toEqual(refused("unsupported-season"));
    expect(corruptionModel({ ...corruptRuneword, status: "absent" })).toEqual(refused("item-not-present"));
    expect(corruptionModel({ ...corruptRuneword, status: "ambiguous" })).toEqual(refused("item-not-present"));
    expect(corruptionModel(corruptRuneword)).toEqual(refused("runeword"));
    expect(corruptionModel(corruptibleItem("7wa", { quality: "RuneWord" }))).toEqual(refused("runeword"));
    expect(corruptionModel(corruptibleItem("nope", { quality: "normal" }))).toEqual(refused("unsupported-quality"));
  });

  it.each([
    ["normal", refused("unsupported-quality")],
    ["superior", refused("unsupported-quality")],
    ["", refused("unsupported-quality")],
    [" Unique ", CAN_ADD],
    ["MAGIC", CAN_ADD],
    ["crafted", CAN_ADD],
    ["set", CAN_ADD],
  ])("reads the quality %j", (quality, model) => {
    expect(corruptionModel(corruptibleItem("7wa", { quality }))).toEqual(model);
  });

  it.each([
    ["cm1", "charm"],
    ["jew", "jewel"],
    ["aqv", "quiver"],
    ["t51", "map"],
    ["r01", "rune"],
    ["gcv", "gem"],
    ["scy", "scythe"],
    ["nope", "unknown base"],
    ["constructor", "prototype name"],
  ])("refuses the base %s (%s) as outside the model", (baseCode) => {
    expect(corruptionModel(corruptibleItem(baseCode))).toEqual(refused("unsupported-item"));
  });

  it("takes the table row of the normalised base code and needs a quantity of exactly 1", () => {
    expect(corruptionModel({ ...corruptibleItem("7wa", { raw: { base_code: undefined } }), baseCode: " 7WA " })).toEqual(CAN_ADD);
    expect(corruptionModel({ ...sword, quantity: 2 })).toEqual(refused("unsupported-item"));
  });

  it("classes the shipped bases: 453 socketable, 50 never socketed, the rest outside", () => {
    const counts = new Map<string, number>();
    for (const [code, [type]] of Object.entries(STAT_RANGE_DATA.bases)) {
      const model = corruptionModel(corruptibleItem(code));
      const chain = typeChain(type);
      const slot = model.eligible ? (CLASSES.find((c) => chain.has(c)) ?? "weapon") : model.reason;
      counts.set(slot, (counts.get(slot) ?? 0) + 1);
    }
    // 327 outside: this release has 830 bases where the release the tables were written for has 833.
    expect(Object.fromEntries(counts)).toEqual({
      weapon: 295,
      helm: 58,
      shld: 54,
      tors: 46,
      belt: 16,
      glov: 15,
      boot: 15,
      amul: 3,
      ring: 1,
      "unsupported-item": 327,
    });
  });

  it.each([
    ["attribute corrupted flag", { attributes: { corrupted: true } }, "already-corrupted"],
    ["raw corrupted flag", { raw: { corrupted: true } }, "already-corrupted"],
    ["attribute corruption rolls", { attributes: { corruptionRolls: ["item_allskills"] } }, "already-corrupted"],
    ["raw corruptions text", { raw: { corruptions: "item_numsockets" } }, "already-corrupted"],
    ["raw corruptions list", { raw: { corruptions: ["item_allskills"] } }, "already-corrupted"],
    ["raw corruptions number", { raw: { corruptions: 3 } }, "unknown-item-state"],
    ["raw corrupted modifier", { raw: { modifiers: [{ name: "fcr", corrupted: true }] } }, "already-corrupted"],
    ["attribute corrupted line [1]", { attributes: { modifiers: [{ name: "corrupted", values: [1] }] } }, "already-corrupted"],
    ["raw corrupted line [2]", { raw: { modifiers: [{ name: "corrupted", values: [0, 2] }] } }, "already-corrupted"],
    ["desecrated raw", { raw: { desecrated: true } }, "desecrated"],
    ["desecration text true", { attributes: { desecration: "true" } }, "desecrated"],
    ["desecration text yes", { attributes: { desecration: "yes" } }, "desecrated"],
    ["unidentified", { raw: { is_identified: false } }, "unidentified"],
  ])("refuses an item with a %s", (_case, options, reason) => {
    expect(corruptionModel(corruptibleItem("7wa", options))).toEqual(refused(reason));
  });

  it.each([
    ["an empty corruptions text", { raw: { corruptions: " " } }],
    ["an empty corruptions list", { raw: { corruptions: [] } }],
    ["a null corruptions", { raw: { corruptions: null } }],
    ["a corrupted line of zeros", { attributes: { modifiers: [{ name: "corrupted", values: [0] }] } }],
    ["a corrupted line of texts", { raw: { modifiers: [{ name: "corrupted", values: ["1"] }] } }],
    ["desecration false", { attributes: { desecration: "false" } }],
  ])("accepts an item with %s", (_case, options) => {
    expect(corruptionModel(corruptibleItem("7wa", options))).toEqual(CAN_ADD);
  });

  it("lets the first corrupted test win over the raw list's state", () => {
    expect(corruptionModel(corruptibleItem("7wa", { attributes: { corruptionRolls: [] }, raw: { corruptions: "item_numsockets" } }))).toEqual(
      refused("already-corrupted"),
    );
    expect(corruptionModel(corruptibleItem("7wa", { attributes: { corrupted: true }, raw: { corruptions: 3 } }))).toEqual(refused("already-corrupted"));
  });

  it.each([
    ["no copy of the corrupted flag", { attributes: { corrupted: undefined }, raw: { corrupted: undefined } }],
    ["a null corrupted copy", { raw: { corrupted: null } }],
    ["a text corrupted copy", { raw: { corrupted: "false" } }],
    ["no raw desecrated flag", { raw: { desecrated: undefined } }],
    ["no raw desecrated flag beside the text false", { attributes: { desecration: "false" }, raw: { desecrated: undefined } }],
    ["no raw identified flag", { raw: { is_identified: undefined } }],
    ["no raw runeword flag", { raw: { is_runeword: undefined } }],
    ["a raw base code in another case", { raw: { base_code: "7WA" } }],
    ["socket copies 2 and 3", { sockets: 2, raw: { socket_count: 3 } }],
    ["a socket copy of 7", { sockets: 7 }],
    ["a socket copy of 1.5", { raw: { socket_count: 1.5 } }],
    ["no socket copy", { attributes: { sockets: undefined }, raw: { socket_count: undefined } }],
    ["a socketed flag that disagrees", { raw: { is_socketed: true } }],
    ["three occupied of two", { sockets: 2, attributes: { occupiedSockets: 3 } }],
    ["a fractional raw socketed count", { sockets: 2, raw: { socketed_count: 0.5 } }],
    ["three socketed of two", { sockets: 2, raw: { socketed: [{}, {}, {}] } }],
    ["a socketed record that is no list", { sockets: 2, raw: { socketed: {} } }],
    ["three contents of two", { sockets: 2, attributes: { socketContents: ["a", "b", "c"] } }],
  ])("gives an unknown state for %s", (_case, options) => {
    expect(corruptionModel(corruptibleItem("7wa", options))).toEqual(refused("unknown-item-state"));
  });

  it("gives the empty raw record of a sample item an unknown state", () => {
    expect(corruptionModel(item({ baseCode: "uap", attributes: { quality: "unique", sockets: 0, modifiers: [] } }))).toEqual(refused("unknown-item-state"));
  });

  it.each([
    ["a helm with sockets 2 and 2", "uap", 2, SOCKETED],
    ["a weapon with sockets 0 and 0", "7wa", 0, CAN_ADD],
    ["a socketed weapon", "7wa", 6, SOCKETED],
    ["a ring with sockets 0", "rin", 0, NOT_SOCKETABLE],
    ["an amulet with sockets 0", "amu", 0, NOT_SOCKETABLE],
    ["a ring whose copies agree on 1", "rin", 1, refused("unknown-item-state")],
    ["an amulet whose copies agree on 1", "amu", 1, refused("unknown-item-state")],
  ])("sets the socket mode of %s", (_case, baseCode, sockets, model) => {
    expect(corruptionModel(corruptibleItem(baseCode, { sockets, raw: { is_socketed: sockets > 0 } }))).toEqual(model);
  });
});

describe("known copies", () => {
  it.each([
    [[true, true], true],
    [[false, undefined], false],
    [[undefined, true], true],
    [[undefined, undefined], undefined],
    [[true, false], undefined],
    [[null, true], undefined],
    [[true, null], undefined],
    [["true"], undefined],
    [[], undefined],
  ])("knownBoolean(%j) is %j", (values, known) => {
    expect(knownBoolean(...values)).toBe(known);
  });

  it.each([
    [[2, 2], 2],
    [[0, undefined], 0],
    [[undefined, 6], 6],
    [[7], undefined],
    [[1.5], undefined],
    [[-1], undefined],
    [[2, 3], undefined],
    [[null, 2], undefined],
    [["2"], undefined],
    [[Number.NaN], undefined],
  ])("knownSockets(%j) is %j", (values, known) => {
    expect(knownSockets(...values)).toBe(known);
  });
});
