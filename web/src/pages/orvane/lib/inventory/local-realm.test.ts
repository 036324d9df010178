import { describe, expect, it } from "vitest";
import { demoRealm, initialRealm, LOCAL_REALM_KEY } from "./local-realm";

const stored = (text: string | null) => ({ getItem: (key: string) => (key === LOCAL_REALM_KEY ? text : null) });
const imported = { ownerId: "import", account: "Trader", seasonId: "13", ladder: false, hardcore: true, origin: "import" };

describe("initialRealm", () => {
  it.each([
    ["no entry", null, demoRealm],
    ["text that is not JSON", "{", demoRealm],
    ["a realm that does not validate", JSON.stringify({ ...imported, extra: 1 }), demoRealm],
    ["an imported realm, its season kept", JSON.stringify(imported), imported],
    ["a realm without origin", JSON.stringify({ ...imported, origin: undefined }), { ...imported, origin: undefined }],
    ["the demo realm of an earlier season", JSON.stringify({ ...demoRealm, seasonId: "13" }), demoRealm],
    ["a live realm", JSON.stringify({ ...imported, origin: "live" }), demoRealm],
  ])("%s", (_name, text, expected) => {
    expect(initialRealm(stored(text))).toEqual(JSON.parse(JSON.stringify(expected)));
  });

  it("falls back when local storage is unavailable", () => {
    const failing = {
      getItem: () => {
        throw new Error("SecurityError");
      },
    };
    expect(initialRealm(failing)).toEqual(demoRealm);
    expect(initialRealm(undefined)).toEqual(demoRealm);
  });
});
