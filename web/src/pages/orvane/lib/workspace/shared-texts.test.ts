import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "@/i18n";
import { sharedTexts } from "./shared-texts";

afterEach(async () => {
  i18n.removeResourceBundle("en", "probe");
  await i18n.changeLanguage("en");
});

describe("sharedTexts", () => {
  it("fills a text's value and follows a change of language or of the texts", async () => {
    expect([sharedTexts().text("orvane:item"), sharedTexts().filled("orvane:selectItem", "name", "Shako $1")]).toEqual(["Item", "Select Shako $1"]);
    await i18n.changeLanguage("fr");
    expect([sharedTexts().text("orvane:item"), sharedTexts().filled("orvane:selectItem", "name", "Shako")]).toEqual(["Objet", "Sélectionner Shako"]);
    await i18n.changeLanguage("en");
    i18n.addResourceBundle("en", "probe", { line: "{{name}} and {{name}} again" });
    expect(sharedTexts().filled("probe:line", "name", "Ber")).toBe("Ber and Ber again");
    i18n.addResourceBundle("en", "probe", { line: "Only {{name}}" }, true, true);
    expect(sharedTexts().filled("probe:line", "name", "Ber")).toBe("Only Ber");
  });
});
