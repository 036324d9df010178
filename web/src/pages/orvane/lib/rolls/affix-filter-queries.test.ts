// The modifier filters the page can put into a market search, written out for the host's tests: the
// host's market query rule must admit every one (host/tests/http_rules), and this test keeps the
// fixture equal to what the page builds. After a deliberate change, rewrite the fixture with
// ORVANE_WRITE_FIXTURES=1 npx vitest run src/pages/orvane/lib/rolls/affix-filter-queries.test.ts
import { readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { expect, it } from "vitest";
import { STAT_OPTIONS } from "@/game/market/stat-options";
import { addAffixSearchParams, isPresenceKey, RESIST_KEY } from "./affix-search";
import { AFFIX_KEYS_MAX } from "../ledger/records/schema";

const FIXTURE = resolve(__dirname, "../../../../../../fixtures/affix-filter-queries.json");
const SKILL_TAB = /^item_addskill_tab\{\d+\}$/;

/** The query text of the filters of one profile. */
function filterQuery(keys: readonly string[]): string {
  const params = new URLSearchParams();
  addAffixSearchParams(params, { version: 1, keys: [...keys].sort() });
  return params.toString();
}

function buildFixture() {
  const keys = [RESIST_KEY, ...STAT_OPTIONS.map((option) => option.key).filter(isPresenceKey)];
  const profiles: string[][] = [];
  for (let start = 0; start < keys.length; start += AFFIX_KEYS_MAX) profiles.push(keys.slice(start, start + AFFIX_KEYS_MAX));
  return {
    description:
      "The modifier filters the page can put into a market search: every presence key of the property list, three to a search, " +
      "and the skill tab of a magic grand charm alone. Each filter query is appended to its base query with '&'; the host's " +
      "market query rule must admit every result. Written by web/src/pages/orvane/lib/rolls/affix-filter-queries.test.ts.",
    rareBaseQuery:
      "type=item&%24limit=50&%24skip=0&accepted_offer_id=&%24sort%5Bbumped_at%5D=-1&is_hardcore=false&is_ladder=false&item.quality.name=Rare&item.base_code=rin",
    grandCharmBaseQuery:
      "type=item&%24limit=50&%24skip=0&accepted_offer_id=&%24sort%5Bbumped_at%5D=-1&is_hardcore=false&is_ladder=false&item.quality.name=Magic&item.base_code=cm3",
    rareFilterQueries: profiles.map(filterQuery),
    grandCharmFilterQueries: keys.filter((key) => SKILL_TAB.test(key)).map((key) => filterQuery([key])),
  };
}

it("the shared fixture holds every modifier filter the page can build", () => {
  const fixture = buildFixture();
  const text = `${JSON.stringify(fixture, null, 2)}\n`;
  if (process.env.ORVANE_WRITE_FIXTURES === "1") writeFileSync(FIXTURE, text);
  expect(fixture.rareFilterQueries.length).toBeGreaterThan(100);
  expect(fixture.grandCharmFilterQueries.length).toBeGreaterThan(20);
  expect(readFileSync(FIXTURE, "utf8")).toBe(text);
});
