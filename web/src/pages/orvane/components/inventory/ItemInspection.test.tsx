import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CLOSE_DELAY_MS, framePlacement } from "../../lib/rolls/item-inspection";
import { inspectItemRolls } from "../../lib/rolls/item-rolls";
import { itemThumbnailSrc } from "../../lib/workspace/item-thumbnail";
import { item } from "../../testing/ledger-fixtures";
import type { InventoryItem } from "../../lib/ledger/types";
import { ItemInspection } from "./ItemInspection";

vi.mock("../../lib/rolls/item-rolls", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../lib/rolls/item-rolls")>();
  return { ...actual, inspectItemRolls: vi.fn(actual.inspectItemRolls) };
});

afterEach(() => {
  vi.useRealTimers();
  vi.mocked(inspectItemRolls).mockClear();
});

const UNRESOLVED = "Combined range unverified: eligible affix, recipe or base contributions have not been fully resolved.";
const line = (name: string, values: number[], label: string, extra: Record<string, unknown> = {}) => ({ name, values, label, priority: 0, ...extra });

/** A socketed rare helm with everything the frame shows. */
function helm(): InventoryItem {
  return item({
    name: "Grim Fang",
    baseCode: "uap",
    attributes: { quality: "rare", level: 85, sockets: 0, ethereal: true, corrupted: true, corruptionRolls: ["maxhp"], modifiers: [] },
    raw: {
      base: { name: "Shako" },
      is_identified: false,
      defense: { total: 141 },
      damage: { minimum: 1, maximum: 4, two_handed: { minimum: 5, maximum: 9 }, missile: { minimum: 2 } },
      durability: { current: 12, maximum: 24 },
      requirements: { strength: 50, dexterity: 0, level: 62 },
      properties: ["+25 to  LIFE", "Indestructible", "indestructible ", 7],
      socket_count: 2,
      socketed: [{ name: "Ral Rune", modifiers: [line("fireresist", [30], "Fire Resist +30%")], properties: ["fire resist +30%", "Level 19"] }, "broken"],
      modifiers: [
        line("strength", [19], "+19 to Strength", { min: 10, max: 20, priority: 9 }),
        line("maxhp", [25], "+25 to Life", { priority: 8 }),
        line("item_singleskill", [54, 2], "+2 to Teleport (Sorceress Only)", { priority: 7 }),
        line("fireresist", [30], "Fire Resist +30%", { priority: 1 }),
      ],
    },
  });
}

function openFrame(subject: InventoryItem, props: { seasonId?: string; showName?: boolean } = {}) {
  render(<ItemInspection item={subject} {...props} />);
  const trigger = screen.getByRole("button", { name: `Inspect ${subject.name}` });
  fireEvent.pointerEnter(trigger);
  return { trigger, frame: screen.getByRole("dialog", { name: `${subject.name} item details` }) };
}

const lines = (frame: HTMLElement, selector: string) => [...frame.querySelectorAll(selector)].map((node) => node.textContent);

describe("ItemFrame", () => {
  it("shows the base, basics, lines, states, socket contents and legend with their exact texts", () => {
    const { frame } = openFrame(helm());
    expect(frame.querySelector(".ov-inspect-name.rare")?.textContent).toBe("Grim Fang");
    expect(lines(frame, ".ov-inspect-base")).toEqual(["Shako"]);
    expect(lines(frame, ".ov-inspect-basics > div")).toEqual([
      "Defense: 141",
      "Damage: 1–4",
      "Two-handed Damage: 5–9",
      "Durability: 12 of 24",
      "Required Strength: 50",
      "Required Level: 62",
      "Item Level: 85",
      "Indestructible",
    ]);
    expect(lines(frame, ".ov-inspect-affix")).toEqual([
      `+19 to Strength · Combined range unverifiedRange details${UNRESOLVED}`,
      "+25 to Life [1–40] · natural roll uncertain",
      `+2 to Teleport (Sorceress Only) · Combined range unverifiedRange details${UNRESOLVED}`,
      `Fire Resist +30% · Combined range unverifiedRange details${UNRESOLVED}`,
    ]);
    expect(frame.querySelector(".ov-inspect-affix:nth-child(3)")?.classList.contains("ov-inspect-important")).toBe(true);
    expect(lines(frame, ".ov-inspect-warning")).toEqual(["Unidentified", "Corrupted"]);
    expect(frame.textContent).toContain("Ethereal (Cannot be Repaired)");
    // The saved count says 0, the raw row 2: the count that makes the item socketed is shown.
    expect(frame.textContent).toContain("Socketed (2)");
    expect(lines(frame, ".ov-inspect-sockets > div:first-child")).toEqual(["Socket contents"]);
    expect(lines(frame, ".ov-inspect-socket")).toEqual(["Ral RuneFire Resist +30%Level 19", "Socketed item"]);
    expect(lines(frame, ".ov-inspect-legend > div")).toEqual([
      "Highlighted numbers vary. MAX / NEAR MAX describes the natural roll, not a price premium.",
      "Ranges span eligible affixes; they do not identify the rolled affix tier.",
    ]);
  });

  it("marks the natural roll, grades it and explains stacked ranges", () => {
    const sash = item({
      name: "Snake's Sash of the Fox",
      baseCode: "lbl",
      attributes: { quality: "magic", level: 10, modifiers: [] },
      raw: { modifiers: [line("maxmana", [10], "+10 to Mana"), line("strength", [5], "+5 to Strength", { min: 1, max: 5 })] },
    });
    const { frame } = openFrame(sash);
    const [mana] = frame.querySelectorAll(".ov-inspect-affix");
    expect(mana?.querySelector(".ov-inspect-roll.max")?.textContent).toBe("10");
    expect(mana?.querySelector(".ov-inspect-grade.max")?.textContent).toBe("MAX");
    expect(mana?.querySelector("summary")?.textContent).toBe("Range details");
    expect(mana?.querySelector("details")?.open).toBe(false);
    expect(mana?.textContent).toMatch(/^\+10 to Mana \[3–10\] · Combined rangeMAXRange detailsPossible natural stat totals for Season 14 magic Sash/);
    expect(lines(frame, ".ov-inspect-legend > div")).toHaveLength(2);
  });

  it.each<[string, Record<string, unknown>, string]>([
    [
      "a graded roll that is no single numeral",
      line("strength", [20], "+20 to Strength, +20 to Vitality", { min: 10, max: 20 }),
      "+20 to Strength, +20 to Vitality [10–20]MAX · own roll 20",
    ],
    ["an uncertain roll", line("strength", [15], "+15 to Strength", { min: 10, max: 20, corrupted: true }), "+15 to Strength [10–20] · natural roll uncertain"],
    ["a near-max roll", line("strength", [19], "+19 to Strength", { min: 10, max: 20 }), "+19 to Strength [10–20]NEAR MAX"],
  ])("writes the suffixes of %s", (_, saved, expected) => {
    const { frame } = openFrame(item({ name: "Ring", baseCode: "rin", attributes: { quality: "unique", modifiers: [] }, raw: { modifiers: [saved] } }));
    expect(lines(frame, ".ov-inspect-affix")).toEqual([expected]);
  });

  it("says when no lines were saved and leaves out the affix tier note outside magic, rare and crafted", () => {
    const { frame } = openFrame(item({ name: "Shako", raw: { modifiers: [] } }));
    expect(lines(frame, ".ov-inspect-affixes")).toEqual(["No affix details were saved for this item."]);
    expect(lines(frame, ".ov-inspect-legend > div")).toHaveLength(1);
    expect(frame.querySelector(".ov-inspect-sockets")).toBeNull();
  });
});

describe("ItemInspection", () => {
  it("names the trigger, its dialog and the frame it controls while open", () => {
    render(<ItemInspection item={helm()} showName />);
    const trigger = screen.getByRole("button", { name: "Inspect Grim Fang" });
    expect(trigger.className).toBe("ov-inspect-trigger ov-inspect-named rare");
    expect(trigger.textContent).toBe("Grim Fang");
    expect(trigger.getAttribute("aria-haspopup")).toBe("dialog");
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
    expect(trigger.hasAttribute("aria-controls")).toBe(false);
    fireEvent.pointerEnter(trigger);
    const frame = screen.getByRole("dialog");
    expect(trigger.getAttribute("aria-expanded")).toBe("true");
    expect(trigger.getAttribute("aria-controls")).toBe(frame.id);
    expect(frame.hasAttribute("aria-labelledby")).toBe(false);
    expect(frame.hasAttribute("aria-describedby")).toBe(false);
    expect(frame.parentElement).toBe(document.body);
    expect(document.activeElement).toBe(document.body);
  });

  it("analyses the item and mounts its frame only once opened", () => {
    render(<ItemInspection item={helm()} />);
    expect(inspectItemRolls).not.toHaveBeenCalled();
    fireEvent.pointerEnter(screen.getByRole("button"));
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(inspectItemRolls).toHaveBeenCalled();
  });

  it("closes 140 ms after the pointer leaves, unless it reaches the frame first", () => {
    vi.useFakeTimers();
    const { trigger, frame } = openFrame(helm());
    fireEvent.pointerLeave(trigger);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS - 1));
    fireEvent.pointerEnter(frame);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS * 2));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    fireEvent.pointerLeave(frame);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS - 1));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("stays open when pinned by a click and closes on the second click, the close button or Escape", () => {
    vi.useFakeTimers();
    const { trigger } = openFrame(helm());
    fireEvent.click(trigger);
    fireEvent.pointerLeave(trigger);
    act(() => vi.advanceTimersByTime(CLOSE_DELAY_MS * 2));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    fireEvent.click(trigger);
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(trigger);
    fireEvent.click(screen.getByRole("button", { name: "Close item details" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    fireEvent.click(trigger);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("returns focus to the trigger without reopening the frame", async () => {
    const { trigger } = openFrame(helm());
    fireEvent.click(trigger);
    const closeButton = screen.getByRole("button", { name: "Close item details" });
    act(() => closeButton.focus());
    await act(async () => {
      fireEvent.click(closeButton);
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(trigger);
  });

  it("replaces a picture that fails to load by the placeholder for as long as the path stays", () => {
    const { rerender } = render(<ItemInspection item={item({ baseCode: "rin", name: "Ring" })} />);
    const picture = document.querySelector("img.ov-inspect-thumbnail")!;
    expect(picture.getAttribute("src")).toBe("/orvane-items/invrin.png");
    expect(picture.getAttribute("loading")).toBe("lazy");
    expect(picture.getAttribute("decoding")).toBe("async");
    fireEvent.error(picture);
    expect(document.querySelector(".ov-inspect-art")?.textContent).toBe("\u25C7");
    rerender(<ItemInspection item={item({ baseCode: "rin", name: "Another ring" })} />);
    expect(document.querySelector("img")).toBeNull();
    rerender(<ItemInspection item={item({ baseCode: "amu", name: "Amulet" })} />);
    expect(document.querySelector("img")?.getAttribute("src")).toBe("/orvane-items/invamu.png");
  });
});

describe("itemThumbnailSrc", () => {
  const subject = (name: string, baseCode: string, quality: string, raw: Record<string, unknown> = {}) =>
    item({ name, baseCode, attributes: { quality, modifiers: [] }, raw });

  it.each<[string, InventoryItem, string | null]>([
    ["a ring", subject("Nagelring", "rin", "unique"), "/orvane-items/invrin.png"],
    ["an amulet", subject("Mara's Kaleidoscope", "amu", "unique"), "/orvane-items/invamu.png"],
    ["a grand charm", subject("Gheed's Fortune", "cm3", "unique"), "/orvane-items/invch3.png"],
    ["a rune", subject("Ber Rune", "r30", "normal"), "/runes/Ber_Rune.png"],
    ["a unique by its catalogue art", subject("Harlequin Crest", "uap", "unique"), "/orvane-items/invcap.png"],
    ["a rare by its base name", subject("Grim Fang", "uap", "rare", { base: { name: "Shako" } }), "/orvane-items/invcap.png"],
    ["a rare by its base code's name", subject("Grim Fang", "uap", "rare"), "/orvane-items/invcap.png"],
    ["art that is not shipped, by the base", subject("Corrupted Zorn's Ear", "ear", "normal", { base: { name: "Shako" } }), "/orvane-items/invcap.png"],
    [
      "art that is not shipped, by the claw family",
      subject("Corrupted Zorn's Ear", "7tw", "normal", { base: { name: "Unknown" } }),
      "/orvane-items/invclw.png",
    ],
    [
      "art that is not shipped, by the normal tier",
      subject("Corrupted Zorn's Ear", "xyz", "normal", { base: { name: "Odd", codes: { normal: "cap" } } }),
      "/orvane-items/invcap.png",
    ],
    ["nothing found", subject("Mystery", "zzz", "normal"), null],
  ])("of %s", (_, saved, expected) => {
    expect(itemThumbnailSrc(saved)).toBe(expected);
  });
});

describe("framePlacement", () => {
  it.each<[string, Parameters<typeof framePlacement>, { left: number; top: number }]>([
    ["to the right of the trigger", [{ left: 100, right: 140, top: 200 }, { width: 1280, height: 800 }, 300], { left: 150, top: 200 }],
    ["to the left near the right edge", [{ left: 1220, right: 1260, top: 200 }, { width: 1280, height: 800 }, 300], { left: 830, top: 200 }],
    ["never less than 8 px from the left", [{ left: 300, right: 340, top: 10 }, { width: 700, height: 800 }, 300], { left: 8, top: 10 }],
    ["in a 300 px wide viewport", [{ left: 20, right: 60, top: 0 }, { width: 300, height: 800 }, 300], { left: 8, top: 8 }],
    ["taller than a 500 px viewport", [{ left: 20, right: 60, top: 300 }, { width: 1280, height: 500 }, 900], { left: 70, top: 8 }],
    ["before its height is known", [{ left: 20, right: 60, top: 300 }, { width: 1280, height: 800 }, 0], { left: 70, top: 232 }],
  ])("%s", (_, args, expected) => {
    expect(framePlacement(...args)).toEqual(expected);
  });
});
