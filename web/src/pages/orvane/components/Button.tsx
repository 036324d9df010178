import type { ButtonHTMLAttributes, MouseEvent, Ref } from "react";

/** A button's attributes but `disabled`, which would take it out of the tab order: `unavailable` stands for it. */
export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "disabled"> {
  ref?: Ref<HTMLButtonElement>;
  unavailable?: boolean;
}

/**
 * The page's button. While `unavailable` it is marked `aria-disabled` and refuses its click (and, as
 * a form's submit button, the form's submission), but is not `disabled`, which would take it out of
 * the tab order: a control that becomes unavailable while its own operation runs keeps the focus
 * the person gave it, so nothing has to hand the focus back once it is available again.
 */
export function Button({ unavailable = false, onClick, type = "button", ref, ...rest }: ButtonProps) {
  const press = (event: MouseEvent<HTMLButtonElement>) => {
    if (unavailable) {
      event.preventDefault();
      return;
    }
    onClick?.(event);
  };
  return <button ref={ref} type={type} {...rest} aria-disabled={unavailable || undefined} onClick={press} />;
}
