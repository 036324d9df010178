import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";

// No test may reach a native host; a test that wants an answer from it sets one on the mock.
vi.mock("./host/host");

// Without Vitest's globals Testing Library cannot unmount on its own.
afterEach(cleanup);

// jsdom lays nothing out and has no scrolling into view; views that call it get a no-op tests can spy on.
// Tests in the node environment have no elements at all.
if (typeof Element !== "undefined") Element.prototype.scrollIntoView ??= () => undefined;
