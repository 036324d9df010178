import { afterEach, describe, expect, it, vi } from "vitest";

// The module under test, not the stand-in every other test gets.
vi.unmock("./host");

interface Call {
  id: string;
  command: string;
  bytes: boolean;
  base?: string;
  payload: string;
}

/** An answer event as the bridge sends it: a JSON header line, then the text as it stands. */
function answerEvent(id: string, ok: boolean, text: string, resend = false, base?: string): CustomEvent {
  return new CustomEvent("orvane-answer", { detail: `${JSON.stringify({ id, ok, resend, base })}\n${text}` });
}

/** Stands in for the host's bridge: records each call and answers it as told. */
function fakeBridge(answer: (call: Call) => { ok: boolean; text: string; resend?: boolean; base?: string } | null) {
  const calls: Call[] = [];
  const listener = (event: Event) => {
    const detail = (event as CustomEvent).detail as string;
    const end = detail.indexOf("\n");
    const call: Call = { ...(JSON.parse(detail.slice(0, end)) as Omit<Call, "payload">), payload: detail.slice(end + 1) };
    calls.push(call);
    const reply = answer(call);
    if (reply) window.dispatchEvent(answerEvent(call.id, reply.ok, reply.text, reply.resend, reply.base));
  };
  window.addEventListener("orvane-invoke", listener);
  return { calls, stop: () => window.removeEventListener("orvane-invoke", listener) };
}

async function loadHost(inside: boolean) {
  vi.resetModules();
  if (inside) Object.defineProperty(globalThis, "isOrvaneHost", { value: true, configurable: true });
  return import("./host");
}

afterEach(() => {
  delete (globalThis as { isOrvaneHost?: boolean }).isOrvaneHost;
});

describe("outside the host", () => {
  it("reports so and calls nothing", async () => {
    const host = await loadHost(false);
    const bridge = fakeBridge(() => ({ ok: true, text: "null" }));
    expect(host.isInsideHost()).toBe(false);
    await expect(host.invoke("orvane_load", { key: "k" })).rejects.toBe("orvane_load is only available inside the host");
    expect(bridge.calls).toEqual([]);
    bridge.stop();
  });
});

describe("inside the host", () => {
  it("sends the name and the arguments as JSON text under named header fields, and resolves with the answer in its key order", async () => {
    const host = await loadHost(true);
    const bridge = fakeBridge(() => ({ ok: true, text: '{"revision":2,"document":{"b":1,"a":2}}' }));
    const answer = await host.invoke<{ revision: number; document: object }>("orvane_load", { key: "k" });
    expect(Object.keys(answer)).toEqual(["revision", "document"]);
    expect(Object.keys(answer.document)).toEqual(["b", "a"]);
    expect(bridge.calls).toEqual([{ id: expect.any(String), command: "orvane_load", bytes: false, payload: '{"key":"k"}' }]);
    bridge.stop();
  });

  it("rejects with the host's plain error string", async () => {
    const host = await loadHost(true);
    const bridge = fakeBridge(() => ({ ok: false, text: "Orvane window required" }));
    const failure = await host.invoke("orvane_save", { key: "k", expected: 0, document: {} }).catch((e: unknown) => e);
    expect(failure).toBe("Orvane window required");
    bridge.stop();
  });

  it("matches answers to their calls when they arrive out of order", async () => {
    const host = await loadHost(true);
    const held: Call[] = [];
    const bridge = fakeBridge((call) => {
      held.push(call);
      return null;
    });
    const first = host.invoke("orvane_load", { key: "first" });
    const second = host.invoke("orvane_load", { key: "second" });
    for (const call of [...held].reverse()) {
      window.dispatchEvent(answerEvent(call.id, true, JSON.stringify(call.payload)));
    }
    await expect(first).resolves.toBe('{"key":"first"}');
    await expect(second).resolves.toBe('{"key":"second"}');
    bridge.stop();
  });

  it("carries the arguments' text once, unescaped, and answers texts that hold line feeds", async () => {
    const host = await loadHost(true);
    const bridge = fakeBridge(() => ({ ok: true, text: '{"note":"a\\nb",\n"n":1}' }));
    const answer = await host.invoke("orvane_save", { key: "k", document: { text: 'say "hi"\n' } });
    expect(answer).toEqual({ note: "a\nb", n: 1 });
    expect(bridge.calls[0]?.payload).toBe('{"key":"k","document":{"text":"say \\"hi\\"\\n"}}');
    bridge.stop();
  });

  it("sends the texts a caller already wrote of arguments as they are, whole or in parts, after the others", async () => {
    const host = await loadHost(true);
    const bridge = fakeBridge(() => ({ ok: true, text: "1" }));
    await host.invoke("orvane_save", { key: "k", expected: 0 }, { document: '{"note": "as written"}' });
    await host.invoke("orvane_save", { key: "k", skipped: undefined, document: { note: "written" } });
    await host.invoke("orvane_save", { key: "k" }, { document: ['{"a":', "[1,", "2]}"] });
    await host.invoke("orvane_http_cancel", {});
    expect(bridge.calls.map((call) => call.payload)).toEqual([
      '{"key":"k","expected":0,"document":{"note": "as written"}}',
      '{"key":"k","document":{"note":"written"}}',
      '{"key":"k","document":{"a":[1,2]}}',
      "{}",
    ]);
    bridge.stop();
  });

  it("rejects an error text that spans lines whole", async () => {
    const host = await loadHost(true);
    const bridge = fakeBridge(() => ({ ok: false, text: "first\nsecond" }));
    await expect(host.invoke("orvane_load", { key: "k" })).rejects.toBe("first\nsecond");
    bridge.stop();
  });

  it("marks a bytes payload as such", async () => {
    const host = await loadHost(true);
    const bridge = fakeBridge(() => ({ ok: true, text: "null" }));
    await host.invoke("orvane_load", new Uint8Array([1]) as unknown as Record<string, unknown>);
    expect(bridge.calls[0]).toMatchObject({ payload: "", bytes: true });
    bridge.stop();
  });

  describe("a large call", () => {
    const record = (at: number) => JSON.stringify({ at, pad: "x".repeat(1000) });
    const ledger = (count: number) => ["[", ...Array.from({ length: count }, (_, at) => (at > 0 ? "," : "") + record(at)), "]"];

    it("goes whole first, then as its changes against the last large call's text that the host kept", async () => {
      const host = await loadHost(true);
      const bridge = fakeBridge(() => ({ ok: true, text: "1", base: "call" }));
      await host.invoke("orvane_save", { key: "k", expected: 0 }, { document: ledger(100) });
      await host.invoke("orvane_save", { key: "k", expected: 1 }, { document: ledger(101) });
      const [first, second] = bridge.calls as [Call, Call];
      expect(first.base).toBeUndefined();
      expect(first.payload).toBe(`{"key":"k","expected":0,"document":${ledger(100).join("")}}`);
      expect(second.base).toBe(first.id);
      expect(second.payload.length).toBeLessThan(2000);
      expect(second.payload).toContain(record(100));
      bridge.stop();
    });

    it("goes again whole, under its own id, when the host no longer holds the base, and answers that answer", async () => {
      const host = await loadHost(true);
      const bridge = fakeBridge((call) =>
        call.base ? { ok: false, text: "the call's base is no longer held", resend: true } : { ok: true, text: "7", base: "call" },
      );
      await host.invoke("orvane_save", { key: "k", expected: 0 }, { document: ledger(100) });
      await expect(host.invoke("orvane_save", { key: "k", expected: 1 }, { document: ledger(101) })).resolves.toBe(7);
      const [, changed, again] = bridge.calls as [Call, Call, Call];
      expect(changed.base).toBeDefined();
      expect(again).toEqual({
        id: changed.id,
        command: "orvane_save",
        bytes: false,
        payload: `{"key":"k","expected":1,"document":${ledger(101).join("")}}`,
      });
      bridge.stop();
    });

    it("rejects with the host's text when the whole call fails too; a small call never goes as changes nor becomes a base", async () => {
      const host = await loadHost(true);
      const bridge = fakeBridge((call) =>
        call.base ? { ok: false, text: "gone", resend: true } : { ok: false, text: "Storage conflict: refresh and retry", base: "call" },
      );
      await host.invoke("orvane_save", { key: "k", expected: 0 }, { document: ledger(100) }).catch(() => undefined);
      await expect(host.invoke("orvane_save", { key: "k", expected: 1 }, { document: ledger(100) })).rejects.toBe("Storage conflict: refresh and retry");
      await host.invoke("orvane_load", { key: "k" }).catch(() => undefined);
      await host.invoke("orvane_save", { key: "k", expected: 1 }, { document: ledger(100) }).catch(() => undefined);
      expect(bridge.calls.map((call) => call.base === undefined)).toEqual([true, false, true, true, false, true]);
      bridge.stop();
    });

    it("goes as its changes against the base the host last said it kept, and whole while it said none", async () => {
      const host = await loadHost(true);
      const kept: (string | undefined)[] = [undefined, "call", undefined, undefined];
      const bridge = fakeBridge(() => ({ ok: true, text: "1", base: kept.shift() }));
      for (const count of [100, 101, 102, 103]) await host.invoke("orvane_save", { key: "k" }, { document: ledger(count) });
      const [, second, third, fourth] = bridge.calls as [Call, Call, Call, Call];
      expect(second.base).toBeUndefined();
      expect(third.base).toBe(second.id);
      expect(fourth.base).toBe(second.id);
      bridge.stop();
    });

    it("goes as its changes against an answer the host kept once the page has that answer's text in its parts", async () => {
      const host = await loadHost(true);
      const answer = ledger(100);
      const bridge = fakeBridge((call) => (call.command === "orvane_load" ? { ok: true, text: answer.join(""), base: "answer" } : { ok: true, text: "1" }));
      await host.invoke("orvane_load", { key: "k" });
      // Parts that are not the answer's text to the unit are not taken.
      host.offerAnswerParts([...answer.slice(0, -1), "x]"]);
      await host.invoke("orvane_save", { key: "k" }, { document: ledger(101) });
      host.offerAnswerParts(answer);
      await host.invoke("orvane_save", { key: "k" }, { document: ledger(102) });
      const [load, whole, changed] = bridge.calls as [Call, Call, Call];
      expect(whole.base).toBeUndefined();
      expect(changed.base).toBe(load.id);
      expect(changed.payload.length).toBeLessThan(3000);
      expect(changed.payload).toContain(record(101));
      bridge.stop();
    });
  });
});
