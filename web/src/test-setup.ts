import { cleanup, configure } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import { WAIT_LIMIT_MS } from "./pages/orvane/testing/eventually";

// No test may reach a native host; a test that wants an answer from it sets one on the mock.
vi.mock("./host/host");

// Without Vitest's globals Testing Library cannot unmount on its own.
afterEach(cleanup);

// Testing Library's waits (waitFor, findBy…) give up after a second by default, which a render on a busy
// machine can take; they wait as long as eventually() does.
configure({ asyncUtilTimeout: WAIT_LIMIT_MS });

// jsdom lays nothing out and scrolls no window; views that scroll it get a no-op tests can spy on.
// Tests in the node environment have no window at all.
if (typeof window !== "undefined") window.scrollTo = () => undefined;
