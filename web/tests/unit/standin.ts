// Starts the local stand-in of Zarn's services (tools/zarn-standin) for a page test, and answers the
// page's host commands as the host's gateway would, over real HTTPS to the stand-in on 127.0.0.1.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import https from "node:https";
import { resolve } from "node:path";
import { afterAll, beforeAll } from "vitest";

const SCRIPT = resolve(import.meta.dirname, "../../../tools/zarn-standin/server.mjs");
const START_TIMEOUT_MS = 15_000;
/** The host's limit on a success body, in bytes. */
const BODY_LIMIT = 10 * 1024 * 1024;
const PRINTABLE = /^[\t\x20-\x7e]*$/;

interface PageRequest {
  id: string;
  url: string;
  method: string;
  body: string | null;
  bearer: string | null;
}

export interface Standin {
  /** The page's host bridge, for the host module's mock. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  control(method: string, path: string, body?: unknown): Promise<unknown>;
  opened: string[];
  stop(): void;
}

async function startStandin(): Promise<Standin> {
  const child = spawn("node", [SCRIPT], { stdio: ["pipe", "pipe", "inherit"] });
  const line = await new Promise<string>((done, fail) => {
    let output = "";
    const timer = setTimeout(() => fail(new Error("the stand-in did not start")), START_TIMEOUT_MS);
    child.stdout.on("data", (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes("\n")) {
        clearTimeout(timer);
        done(output.split("\n")[0]!);
      }
    });
  });
  const [ready, port, controlPort, caFile] = line.split(" ");
  if (ready !== "READY") throw new Error(`unexpected stand-in output: ${line}`);
  const ca = readFileSync(caFile!);
  const running = new Map<string, () => void>();
  const opened: string[] = [];

  const send = (request: PageRequest) =>
    new Promise<unknown>((answer, refuse) => {
      const url = new URL(request.url);
      const headers: Record<string, string> = { Host: url.hostname };
      if (request.body !== null) headers["Content-Type"] = "application/json";
      if (request.bearer !== null) headers.Authorization = `Bearer ${request.bearer}`;
      const outgoing = https.request(
        { host: "127.0.0.1", port: Number(port), servername: url.hostname, ca, method: request.method, path: url.pathname + url.search, headers },
        (response) => {
          const status = response.statusCode ?? 0;
          const first = response.rawHeaders.findIndex((name, i) => i % 2 === 0 && name.toLowerCase() === "retry-after");
          const value = first < 0 ? null : response.rawHeaders[first + 1]!;
          const retryAfter = value !== null && PRINTABLE.test(value) ? value : null;
          if (status < 200 || status > 299) {
            response.resume();
            return answer({ status, body: "", retryAfter });
          }
          const chunks: Buffer[] = [];
          let size = 0;
          response.on("data", (chunk: Buffer) => {
            size += chunk.length;
            if (size > BODY_LIMIT) {
              outgoing.destroy();
              return refuse("Response too large");
            }
            chunks.push(chunk);
          });
          response.on("end", () => answer({ status, body: Buffer.concat(chunks).toString("utf8"), retryAfter }));
        },
      );
      outgoing.on("error", () => refuse("Manual request failed"));
      running.set(request.id, () => {
        outgoing.destroy();
        refuse("Request aborted");
      });
      outgoing.end(request.body ?? undefined);
    }).finally(() => running.delete(request.id));

  return {
    opened,
    invoke(command, args) {
      if (command === "orvane_http_request") return send(args.request as PageRequest);
      if (command === "orvane_http_cancel") {
        running.get(args.id as string)?.();
        return Promise.resolve(null);
      }
      if (command === "orvane_open_auth") {
        opened.push(args.url as string);
        return Promise.resolve(null);
      }
      return Promise.reject(`Command ${command} not found`);
    },
    async control(method, path, body) {
      const response = await fetch(`http://127.0.0.1:${controlPort}${path}`, {
        method,
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return response.json() as Promise<unknown>;
    },
    stop: () => child.stdin.end(),
  };
}

/** The stand-in that `standinForFile` started, which the page's host module answers through. */
let shared: Standin | undefined;

/** The page's host module over the file's stand-in: a test file mocks the host module with it. */
export const hostOverStandin = {
  invoke: (command: string, args: Record<string, unknown>) => shared!.invoke(command, args),
  isInsideHost: () => true,
};

/** Starts the stand-in before the file's tests and stops it after them; the answer stands for it. */
export function standinForFile(): Standin {
  beforeAll(async () => {
    shared = await startStandin();
  }, START_TIMEOUT_MS + 5_000);
  afterAll(() => shared?.stop());
  return {
    invoke: (command, args) => shared!.invoke(command, args),
    control: (method, path, body) => shared!.control(method, path, body),
    get opened() {
      return shared!.opened;
    },
    stop: () => shared?.stop(),
  };
}
