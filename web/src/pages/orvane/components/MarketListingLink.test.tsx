import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BUILD_SETTINGS } from "../../../build-settings";
import { invoke, isInsideHost } from "../../../host/host";
import { i18n } from "../../../i18n";
import { MarketListingLink, ZarnLink } from "./MarketListingLink";

const LINK_ERROR = "The listing could not be opened in your browser.";
const SITE = `https://${BUILD_SETTINGS.siteDomain}`;

const insideHost = vi.mocked(isInsideHost);
const invokeHost = vi.mocked(invoke);

beforeEach(() => {
  insideHost.mockReturnValue(false);
  invokeHost.mockResolvedValue(null);
});
afterEach(() => vi.clearAllMocks());

/** Clicks the link and reports whether its own navigation went ahead. */
async function click(link: HTMLElement): Promise<boolean> {
  let navigates = false;
  await act(async () => {
    navigates = fireEvent.click(link);
  });
  return navigates;
}

describe("MarketListingLink", () => {
  it.each([
    ["65f0c1a2b3", `${SITE}/market/listing/65f0c1a2b3`],
    ["a/b?c=d", `${SITE}/market/listing/a%2Fb%3Fc%3Dd`],
    ["id with blank", `${SITE}/market/listing/id%20with%20blank`],
    ["x#y&ü", `${SITE}/market/listing/x%23y%26%C3%BC`],
    ["-_.!~*'()", `${SITE}/market/listing/-_.!~*'()`],
  ])("links listing %j to its page on the bare site domain", (id, url) => {
    render(<MarketListingLink id={id} />);
    const link = screen.getByRole("link", { name: "View listing" });
    expect(link.getAttribute("href")).toBe(url);
  });
});

describe("ZarnLink", () => {
  const url = `${SITE}/wiki/Corruption`;

  it("outside the host is a plain new-tab link that calls nothing", async () => {
    render(<ZarnLink url={url}>rules</ZarnLink>);
    const link = screen.getByRole("link", { name: "rules" });
    expect(link.getAttribute("target")).toBe("_blank");
    expect(link.getAttribute("rel")).toBe("noopener noreferrer");
    expect(await click(link)).toBe(true);
    expect(invokeHost).not.toHaveBeenCalled();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("inside the host hands the exact address to the host instead of navigating", async () => {
    insideHost.mockReturnValue(true);
    render(<ZarnLink url={url}>rules</ZarnLink>);
    expect(await click(screen.getByRole("link"))).toBe(false);
    expect(invokeHost).toHaveBeenCalledExactlyOnceWith("orvane_open_auth", { url });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    ["a rejection", () => Promise.reject("Only HTTPS Zarn sign-in pages can be opened")],
    [
      "a thrown error",
      () => {
        throw new Error("bridge gone");
      },
    ],
  ])("shows the error line after %s, and keeps it after a later success", async (_case, failure) => {
    insideHost.mockReturnValue(true);
    invokeHost.mockImplementationOnce(failure);
    render(<MarketListingLink id="abc" />);
    const link = screen.getByRole("link");
    await click(link);
    expect(screen.getByRole("alert").textContent).toBe(LINK_ERROR);
    await click(link);
    expect(invokeHost).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("alert").textContent).toBe(LINK_ERROR);
  });
});

describe("a mounted link", () => {
  afterEach(() => act(() => i18n.changeLanguage("en")));

  it("follows a change of language, its error line included", async () => {
    insideHost.mockReturnValue(true);
    invokeHost.mockRejectedValue("Orvane window required");
    render(<MarketListingLink id="l1" />);
    await click(screen.getByRole("link", { name: "View listing" }));
    expect(screen.getByRole("alert").textContent).toBe(LINK_ERROR);
    await act(() => i18n.changeLanguage("fr"));
    expect(screen.getByRole("link").textContent).toBe("Voir l'annonce");
    expect(screen.getByRole("alert").textContent).toBe("L'annonce n'a pas pu être ouverte dans votre navigateur.");
  });
});
