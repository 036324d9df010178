import { z } from "zod";
import { trustedAs } from "../frozen-document";

/**
 * Plain parsers that mirror zod schemas: each answers what its schema would output (a fresh value,
 * its object keys in the schema's order) or `REFUSED`, never an issue. Zod's generic walk is many
 * times slower in the web view's engine, and a month's ledger holds thousands of market records;
 * a refused value goes to the schema itself, so every refusal reads as the schema's own.
 */
export const REFUSED: unique symbol = Symbol("refused");
export type Parser<T> = (value: unknown) => T | typeof REFUSED;

/** A string of `min` to `max` UTF-16 code units. */
export function text(min: number, max = Infinity): Parser<string> {
  return (value) => (typeof value === "string" && value.length >= min && value.length <= max ? value : REFUSED);
}

/** An absolute URL by the WHATWG parser, of at most `max` code units. */
export function url(max = Infinity): Parser<string> {
  return (value) => (typeof value === "string" && value.length <= max && URL.canParse(value) ? value : REFUSED);
}

/** A finite number that `accepts` takes, as zod's numbers refuse the infinite ones. */
export function number(accepts: (value: number) => boolean = () => true): Parser<number> {
  return (value) => (typeof value === "number" && Number.isFinite(value) && accepts(value) ? value : REFUSED);
}

export const nonNegative = number((value) => value >= 0);
export const positive = number((value) => value > 0);
/** Zod's integers are the safe ones. */
export const nonNegativeInt = number((value) => Number.isSafeInteger(value) && value >= 0);
export const positiveInt = number((value) => Number.isSafeInteger(value) && value > 0);

export const boolean: Parser<boolean> = (value) => (typeof value === "boolean" ? value : REFUSED);

export function oneOf<T extends string | number>(...values: readonly T[]): Parser<T> {
  const known = new Set<unknown>(values);
  return (value) => (known.has(value) ? (value as T) : REFUSED);
}

export function nullable<T>(parse: Parser<T>): Parser<T | null> {
  return (value) => (value === null ? null : parse(value));
}

export function either<A, B>(first: Parser<A>, second: Parser<B>): Parser<A | B> {
  return (value) => {
    const parsed = first(value);
    return parsed === REFUSED ? second(value) : parsed;
  };
}

export function list<T>(parse: Parser<T>, max = Infinity, min = 0): Parser<T[]> {
  return (value) => {
    if (!Array.isArray(value) || value.length > max || value.length < min) return REFUSED;
    const out = new Array<T>(value.length);
    for (let index = 0; index < value.length; index += 1) {
      const element = parse(value[index]);
      if (element === REFUSED) return REFUSED;
      out[index] = element;
    }
    return out;
  };
}

/** A field of a record that may be absent; present but undefined, it is kept as zod keeps it. */
export interface Optional<T> {
  optional: Parser<T>;
}

export function optional<T>(parse: Parser<T>): Optional<T> {
  return { optional: parse };
}

/** A field of a record that takes the made value where it is absent or undefined, as zod's defaults do. */
export interface Defaulted<T> {
  defaulted: Parser<T>;
  make: () => T;
}

export function withDefault<T>(parse: Parser<T>, make: () => T): Defaulted<T> {
  return { defaulted: parse, make };
}

type Field = Parser<unknown> | Optional<unknown> | Defaulted<unknown>;
type Output<F> = F extends Optional<infer T> ? T | undefined : F extends Defaulted<infer T> ? T : F extends Parser<infer T> ? T : never;

/** A strict object: every key its own, each field parsed, optional fields only where present. */
export function record<Shape extends Record<string, Field>>(shape: Shape): Parser<{ [Key in keyof Shape]: Output<Shape[Key]> }> {
  const known = new Set(Object.keys(shape));
  const fields = Object.entries(shape).map(([key, field]: [string, Field]) => {
    if (typeof field === "function") return { key, parse: field, optional: false, make: undefined };
    return "make" in field
      ? { key, parse: field.defaulted, optional: false, make: field.make }
      : { key, parse: field.optional, optional: true, make: undefined };
  });
  return (value) => {
    if (typeof value !== "object" || value === null || Array.isArray(value)) return REFUSED;
    const input = value as Record<string, unknown>;
    for (const key in input) if (!known.has(key)) return REFUSED;
    const out: Record<string, unknown> = {};
    for (const { key, parse, optional, make } of fields) {
      if (make !== undefined && input[key] === undefined) {
        out[key] = make();
        continue;
      }
      if (!(key in input)) {
        if (optional) continue;
        return REFUSED;
      }
      const field = input[key];
      const parsed = optional && field === undefined ? undefined : parse(field);
      if (parsed === REFUSED) return REFUSED;
      out[key] = parsed;
    }
    return out as { [Key in keyof Shape]: Output<Shape[Key]> };
  };
}

/**
 * A plain object of string keys copied as they are, which `refuses` does not refuse; a key zod's
 * records treat apart (the prototype's name, one not enumerable, a symbol) goes to zod.
 */
export function freeRecord(refuses: (value: Record<string, unknown>) => boolean): Parser<Record<string, unknown>> {
  return (value) => {
    if (!z.core.util.isPlainObject(value) || refuses(value)) return REFUSED;
    const out: Record<string, unknown> = {};
    for (const key of Reflect.ownKeys(value)) {
      if (typeof key !== "string" || key === "__proto__" || !Object.prototype.propertyIsEnumerable.call(value, key)) return REFUSED;
      out[key] = value[key];
    }
    return out;
  };
}

/** parse, answering as it is a value that `trustAs(value, parse)` counted as parse's answer. */
export function trusting<T>(parse: Parser<T>): Parser<T> {
  return (value) => (trustedAs(value, parse) ? (value as T) : parse(value));
}

/**
 * A copy of schema that answers through parse every value parse accepts, and through its own walk
 * every other one, so its outputs and refusals are the schema's.
 */
export function withParser<Schema extends z.ZodType>(schema: Schema, parse: Parser<z.output<Schema>>): Schema {
  const fast = schema.clone();
  const walk = fast._zod.run;
  fast._zod.run = (payload, context) => {
    const parsed = parse(payload.value);
    if (parsed === REFUSED) return walk(payload, context);
    payload.value = parsed;
    return payload;
  };
  return fast;
}
