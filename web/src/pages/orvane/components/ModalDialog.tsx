import * as Dialog from "@radix-ui/react-dialog";
import { useLayoutEffect, useRef, type FocusEvent, type ReactNode } from "react";
import { t } from "../../../i18n";
import { cn } from "../../../lib/utils";
import { Button } from "./Button";

const CLOSE_GLYPH = "\u00D7";

/** How far a box scrolls along one axis to show a span of its content: nothing if it is in sight. */
function nearest(start: number, end: number, viewStart: number, viewEnd: number): number {
  if (start < viewStart) return start - viewStart;
  if (end > viewEnd) return Math.min(end - viewEnd, start - viewStart);
  return 0;
}

/** Scrolls each box from the element up to the frame, the frame included, to show the element. */
function showWithin(element: Element, frame: Element) {
  for (let box = element.parentElement; box && frame.contains(box); box = box.parentElement) {
    if (box.scrollHeight > box.clientHeight || box.scrollWidth > box.clientWidth) {
      const shown = element.getBoundingClientRect();
      const view = box.getBoundingClientRect();
      box.scrollTop += nearest(shown.top, shown.bottom, view.top + box.clientTop, view.top + box.clientTop + box.clientHeight);
      box.scrollLeft += nearest(shown.left, shown.right, view.left + box.clientLeft, view.left + box.clientLeft + box.clientWidth);
    }
  }
}

export interface ModalDialogProps {
  /** Defaults to true: most dialogs are open exactly while they are mounted. */
  open?: boolean;
  /** Called for the close button, Escape and a pointer press outside. */
  onClose: () => void;
  /** The dialog's own class, beside the shared dialog classes. */
  className?: string;
  title: ReactNode;
  description?: ReactNode;
  /** While true every way of dismissing is refused (an operation is running). */
  dismissDisabled?: boolean;
  /**
   * Moves the focus as the dialog closes, in place of the element that had it at the opening;
   * answers false when it cannot, and that element gets it back.
   */
  returnFocus?: () => boolean;
  children?: ReactNode;
}

/**
 * The page's modal dialog: an overlay, the content at the end of the body (so it carries the
 * root class for the theme), a title row with a close button, and the focus restored on closing
 * to whatever held it when the dialog opened: the primitive restores it only to its own trigger,
 * and the page's dialogs open from the page's own controls.
 */
export function ModalDialog({ open = true, onClose, className, title, description, dismissDisabled = false, returnFocus, children }: ModalDialogProps) {
  const opener = useRef<Element | null>(null);

  // Layout effects run before the primitive moves focus into the content.
  useLayoutEffect(() => {
    if (open) opener.current = document.activeElement;
  }, [open]);

  const dismiss = () => {
    if (!dismissDisabled) onClose();
  };
  const refuseWhileBusy = (event: Event) => {
    if (dismissDisabled) event.preventDefault();
  };
  const restoreFocus = (event: Event) => {
    event.preventDefault();
    const target = opener.current;
    opener.current = null;
    if (returnFocus?.()) return;
    if (target instanceof HTMLElement && target !== document.body && target.isConnected) target.focus({ preventScroll: true });
  };
  // The primitive moves the focus without scrolling (into the content, and round from its last
  // control to its first): whatever takes it is brought into the content's view, by the boxes that
  // scroll within the dialog alone. The window behind it is the page's to keep.
  const reveal = (event: FocusEvent<HTMLElement>) => {
    if (event.target instanceof Element) showWithin(event.target, event.currentTarget);
  };

  return (
    <Dialog.Root open={open} onOpenChange={(next) => !next && dismiss()}>
      <Dialog.Portal>
        <Dialog.Overlay className="ov-price-backdrop" />
        <Dialog.Content
          className={cn("orvane-app ov-price-dialog", className)}
          {...(description === undefined && { "aria-describedby": undefined })}
          onEscapeKeyDown={refuseWhileBusy}
          onInteractOutside={refuseWhileBusy}
          onCloseAutoFocus={restoreFocus}
          onFocus={reveal}
        >
          <div className="ov-section-title">
            <Dialog.Title>{title}</Dialog.Title>
            <Button type="button" aria-label={t("orvane:close")} unavailable={dismissDisabled} onClick={dismiss}>
              {CLOSE_GLYPH}
            </Button>
          </div>
          {description !== undefined && <Dialog.Description>{description}</Dialog.Description>}
          {children}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
