import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { i18n, SUPPORTED_LANGUAGES } from "../../i18n";
import { MemoryStore } from "./lib/ledger/memory-repository";
import { createRepository } from "./lib/ledger/repository";
import { sampleRealm } from "./testing/ledger-fixtures";
import { OrvanePage } from "./OrvanePage";

vi.mock("./components/inventory/InventoryTable", () => ({ InventoryTable: () => null }));

const pageDocument = new DOMParser().parseFromString(readFileSync(resolve(import.meta.dirname, "../../../orvane.html"), "utf8"), "text/html");
const withoutLayout = (html: string) => html.replace(/>\s+</g, "><").trim();

describe("the page document's header, painted before the script runs", () => {
  afterEach(() => act(() => i18n.changeLanguage("en")));

  it("is the only content of the root, inside the workspace's themed root", () => {
    const root = pageDocument.getElementById("root")!;
    expect(root.children).toHaveLength(1);
    expect(root.firstElementChild!.className).toBe("orvane-app");
    expect([...root.firstElementChild!.children].map((child) => child.outerHTML.slice(0, 26))).toEqual(['<header class="ov-header">']);
  });

  it.each(SUPPORTED_LANGUAGES)("holds the brand the workspace renders in %s", async (language) => {
    await act(() => i18n.changeLanguage(language));
    const { container } = render(<OrvanePage repository={createRepository(new MemoryStore(), sampleRealm())} />);
    await screen.findByRole("heading", { level: 1 });
    const rendered = container.querySelector("main.orvane-app > header.ov-header > .ov-brand")!;
    const painted = pageDocument.querySelector("#root > .orvane-app > header.ov-header > .ov-brand")!;
    expect(withoutLayout(painted.outerHTML)).toBe(withoutLayout(rendered.outerHTML));
  });
});
