/** A live connection whose published state a test changes, for the application root. */
import { act } from "@testing-library/react";
import { vi } from "vitest";
import { INITIAL_VIEW, type ManualView } from "../lib/connection/manual-core";
import type { ManualIntegration } from "../lib/connection/manual-integration";

export function fakeConnection() {
  const listeners = new Set<() => void>();
  let view: ManualView = INITIAL_VIEW;
  const connection = {
    subscribe: vi.fn((listener: () => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    }),
    getSnapshot: () => view,
    createPriceProvider: vi.fn(() => ({ price: vi.fn() })),
    createListingProvider: vi.fn(() => ({}) as ReturnType<ManualIntegration["createListingProvider"]>),
    signOut: vi.fn(),
    signIn: vi.fn(),
    openSignIn: vi.fn(),
    finishSignIn: vi.fn(),
    select: vi.fn(),
    refresh: vi.fn(),
  } satisfies ManualIntegration;
  const publish = (change: Partial<ManualView>) =>
    act(() => {
      view = { ...view, ...change };
      listeners.forEach((listener) => listener());
    });
  return { connection, publish };
}
