/** Stands in for a run of list entries that are not in the page: only their height. */
export function ListGap({ height }: { height: number }) {
  return <div aria-hidden="true" style={{ height }} />;
}
