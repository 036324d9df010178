import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "../../../i18n";
import { FilledText } from "./FilledText";

/** A right-to-left override that its text leaves open. */
const NAME = "\u202eKell";

describe("FilledText", () => {
  afterEach(() => act(() => i18n.changeLanguage("en")));

  it.each([
    ["en", "orvane:reviewAlert", `Review <bdi>${NAME}</bdi>`],
    ["de", "orvane:reviewAlert", `<bdi>${NAME}</bdi> prüfen`],
    ["de", "orvane:market.resultTitle", `Preisprüfung: <bdi>${NAME}</bdi>`],
  ])("in %s sets %s with the outside text isolated where the language puts it", async (language, textKey, markup) => {
    await act(() => i18n.changeLanguage(language));
    const { container } = render(<FilledText textKey={textKey} name="name" value={NAME} />);
    expect(container.innerHTML).toBe(markup);
  });
});
