/**
 * A frozen record of named tables carried as one JSON text, which engines read far faster than an
 * object literal of the same size. The text is parsed when a table is first read, never at load;
 * each keyed table then becomes a null-prototype record, so that look-ups by untrusted names never
 * meet inherited keys, and each list is taken as it is.
 */
export function jsonTables<T extends object>(json: string, records: readonly (keyof T & string)[], lists: readonly (keyof T & string)[] = []): T {
  let parsed: Record<string, object> | undefined;
  const source = () => (parsed ??= JSON.parse(json) as Record<string, object>);
  const member = (name: string, make: (table: object) => object): PropertyDescriptor => {
    let table: object | undefined;
    return { enumerable: true, get: () => (table ??= make(source()[name]!)) };
  };
  const members: PropertyDescriptorMap = {};
  for (const name of records) members[name] = member(name, (table) => Object.assign(Object.create(null), table));
  for (const name of lists) members[name] = member(name, (table) => table);
  return Object.freeze(Object.defineProperties({}, members)) as T;
}
