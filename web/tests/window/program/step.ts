/** One step of a road: a name for the report and what it does; the first failure ends the road. */
export type Step = [name: string, run: () => Promise<void>];
