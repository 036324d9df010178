/** Code that the compiler must refuse, each line marked as such: type-checked by the test run, never run. */
export function typeChecked(_code: () => unknown): void {}
