import type { ButtonHTMLAttributes, MouseEvent, Ref } from "react";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  ref?: Ref<HTMLButtonElement>;
}

/**
 * The page's button. While `disabled` it is marked `aria-disabled` and refuses its click (and, as a
 * form's submit button, the form's submission) instead of leaving the tab order: a control that
 * becomes unavailable while its own operation runs keeps the focus the person gave it, so nothing
 * has to hand the focus back once it is available again.
 */
export function Button({ disabled = false, onClick, type = "button", ref, ...rest }: ButtonProps) {
  const press = (event: MouseEvent<HTMLButtonElement>) => {
    if (disabled) {
      event.preventDefault();
      return;
    }
    onClick?.(event);
  };
  return <button ref={ref} type={type} {...rest} aria-disabled={disabled || undefined} onClick={press} />;
}
