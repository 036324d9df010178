import { Fragment } from "react";
import { sharedTexts } from "../lib/workspace/shared-texts";

export interface FilledTextProps {
  /** The text's key ("orvane:" + path), with one placeholder. */
  textKey: string;
  /** The placeholder's name. */
  name: string;
  /** What a service or a file gave: a name, an account, an id. */
  value: string;
}

/**
 * The text of textKey with its placeholder set to an outside text. That text stands in a <bdi>, as
 * every outside text the page shows does: whatever direction controls it holds cannot reorder the
 * words around it, wherever a language puts it, and its own characters stay as they came.
 */
export function FilledText({ textKey, name, value }: FilledTextProps) {
  const [first = "", ...rest] = sharedTexts().parts(textKey, name);
  return (
    <>
      {first}
      {rest.map((part, index) => (
        <Fragment key={index}>
          <bdi>{value}</bdi>
          {part}
        </Fragment>
      ))}
    </>
  );
}
