import * as Dialog from "@radix-ui/react-dialog";
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type FocusEvent } from "react";
import { t } from "../../../i18n";
import { cn } from "../../../lib/utils";
import {
  baseLine,
  CLOSE_DELAY_MS,
  framePlacement,
  itemBasics,
  itemStates,
  showsAffixTierNote,
  socketEntries,
} from "../lib/item-inspection";
import { DEFAULT_ROLL_SEASON, inspectItemRolls, type ItemRoll } from "../lib/item-rolls";
import { itemThumbnailSrc } from "../lib/item-thumbnail";
import type { InventoryItem } from "../lib/types";

const PLACEHOLDER_GLYPH = "\u25C7";
const CLOSE_GLYPH = "\u00D7";
const SEPARATOR = " \u00B7 ";
const INITIAL_POSITION = { left: 8, top: 8 };

const text = (key: string, values?: Record<string, unknown>) => t(`orvane:inspection.${key}`, values);

export interface ItemInspectionProps {
  item: InventoryItem;
  seasonId?: string;
  showName?: boolean;
}

/** One analysed line: its label with the natural roll marked, its range, grade and notes. */
export function RollLine({ roll }: { roll: ItemRoll }) {
  const grade = roll.grade ?? "";
  const highlighted = roll.amountOffset !== undefined && roll.amountText !== undefined;
  return (
    <div className={cn("ov-inspect-affix", roll.important && "ov-inspect-important")}>
      {highlighted ? (
        <>
          {roll.label.slice(0, roll.amountOffset)}
          <span className={cn("ov-inspect-roll", grade)}>{roll.amountText}</span>
          {roll.label.slice(roll.amountOffset! + roll.amountText!.length)}
        </>
      ) : (
        roll.label
      )}
      {roll.variable && (
        <>
          {" "}
          <span className="ov-inspect-range">
            [{roll.min}–{roll.max}]
          </span>
          {roll.rangeKind === "combined" && <span className="ov-inspect-note">{SEPARATOR + text("combinedRange")}</span>}
        </>
      )}
      {roll.grade && <span className={cn("ov-inspect-grade", grade)}>{text(roll.grade === "max" ? "max" : "nearMax")}</span>}
      {roll.uncertain && roll.variable && <span className="ov-inspect-note">{SEPARATOR + text("uncertain")}</span>}
      {!highlighted && roll.grade && roll.value !== null && (
        <span className="ov-inspect-note">{SEPARATOR + text("ownRoll", { value: roll.value })}</span>
      )}
      {roll.rangeKind === "unverified" && <span className="ov-inspect-note">{SEPARATOR + text("unverifiedRange")}</span>}
      {roll.rangeNote !== undefined && (
        <details className="ov-inspect-range-note">
          <summary>{text("rangeDetails")}</summary>
          <span className="ov-inspect-note">{roll.rangeNote}</span>
        </details>
      )}
    </div>
  );
}

/** Everything saved about the item: base, basics, lines, states, socket contents and the legend. */
export function ItemFrame({ item, rolls }: { item: InventoryItem; rolls: readonly ItemRoll[] }) {
  const base = baseLine(item);
  const basics = itemBasics(item, rolls);
  const states = itemStates(item);
  const sockets = socketEntries(item);
  return (
    <>
      {base !== null && <div className="ov-inspect-base">{base}</div>}
      {states.unidentified && <div className="ov-inspect-warning">{text("unidentified")}</div>}
      {basics.length > 0 && (
        <div className="ov-inspect-basics">
          {basics.map((line, index) => (
            <div key={index}>{line}</div>
          ))}
        </div>
      )}
      <div className="ov-inspect-affixes">
        {rolls.length === 0 ? (
          <div className="ov-inspect-note">{text("noAffixes")}</div>
        ) : (
          rolls.map((roll, index) => <RollLine key={index} roll={roll} />)
        )}
      </div>
      {states.ethereal && <div>{text("ethereal")}</div>}
      {states.sockets !== null && <div>{text("socketed", { value: states.sockets })}</div>}
      {states.corrupted && <div className="ov-inspect-warning">{text("corrupted")}</div>}
      {states.desecrated && <div className="ov-inspect-warning">{text("desecrated")}</div>}
      {sockets.length > 0 && (
        <div className="ov-inspect-sockets">
          <div>{text("socketContents")}</div>
          {sockets.map((socket, index) => (
            <div className="ov-inspect-socket" key={index}>
              <strong>{socket.name}</strong>
              {socket.lines.map((line, lineIndex) => (
                <div key={lineIndex}>{line}</div>
              ))}
            </div>
          ))}
        </div>
      )}
      <div className="ov-inspect-legend">
        <div>{text("legend")}</div>
        {showsAffixTierNote(item) && <div>{text("affixTierNote")}</div>}
      </div>
    </>
  );
}

/** The item's button; hovering or focusing it shows the item's frame, a click pins the frame open. */
export function ItemInspection({ item, seasonId = DEFAULT_ROLL_SEASON, showName = false }: ItemInspectionProps) {
  const [open, setOpen] = useState(false);
  const [pinned, setPinned] = useState(false);
  const [position, setPosition] = useState(INITIAL_POSITION);
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const [frame, setFrame] = useState<HTMLDivElement | null>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const restoringFocus = useRef(false);
  const frameId = useId();

  const src = useMemo(() => itemThumbnailSrc(item), [item]);
  // A table shows hundreds of closed triggers: the analysis and the dialog exist only while the frame is open.
  const rolls = useMemo(() => (open ? inspectItemRolls(item, seasonId) : []), [open, item, seasonId]);

  const cancelClose = useCallback(() => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = null;
  }, []);
  const show = useCallback(() => {
    cancelClose();
    setOpen(true);
  }, [cancelClose]);
  const close = useCallback(() => {
    cancelClose();
    setOpen(false);
    setPinned(false);
  }, [cancelClose]);
  const leave = useCallback(() => {
    if (pinned) return;
    cancelClose();
    closeTimer.current = setTimeout(() => {
      closeTimer.current = null;
      setOpen(false);
    }, CLOSE_DELAY_MS);
  }, [pinned, cancelClose]);

  useEffect(() => cancelClose, [cancelClose]);

  const place = useCallback(() => {
    const trigger = triggerRef.current;
    if (!trigger) return;
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPosition(framePlacement(trigger.getBoundingClientRect(), viewport, frame?.scrollHeight ?? 0));
  }, [frame]);

  useLayoutEffect(() => {
    if (!open) return;
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [open, item, place]);

  // Native listeners: the frame may sit outside the scroll lock of a dialog holding the trigger,
  // whose document-level handlers must not see, and so block or pass on, the frame's scrolling.
  useEffect(() => {
    if (!frame) return;
    const stop = (event: Event) => event.stopPropagation();
    frame.addEventListener("wheel", stop);
    frame.addEventListener("touchmove", stop);
    return () => {
      frame.removeEventListener("wheel", stop);
      frame.removeEventListener("touchmove", stop);
    };
  }, [frame]);

  function onTriggerFocus() {
    if (!restoringFocus.current) show();
  }
  function onTriggerBlur(event: FocusEvent) {
    if (!(event.relatedTarget instanceof Node && frame?.contains(event.relatedTarget))) leave();
  }
  function onTriggerClick() {
    cancelClose();
    if (pinned) close();
    else {
      setPinned(true);
      setOpen(true);
    }
  }
  function onFrameBlur(event: FocusEvent) {
    const next = event.relatedTarget;
    if (next instanceof Node && (frame?.contains(next) || triggerRef.current?.contains(next))) return;
    leave();
  }
  function onCloseAutoFocus(event: Event) {
    event.preventDefault();
    // Only focus that fell to the page itself goes back to the trigger, without reopening the frame.
    if (document.activeElement !== null && document.activeElement !== document.body) return;
    restoringFocus.current = true;
    triggerRef.current?.focus();
    restoringFocus.current = false;
  }

  const quality = item.attributes.quality;
  const showPicture = src !== null && src !== failedSrc;
  return (
    <>
      <button
        ref={triggerRef}
        type="button"
        className={cn("ov-inspect-trigger", showName ? "ov-inspect-named" : "ov-glyph", quality)}
        aria-label={text("inspect", { name: item.name })}
        aria-expanded={open}
        aria-controls={open ? frameId : undefined}
        aria-haspopup="dialog"
        onPointerEnter={show}
        onPointerLeave={leave}
        onFocus={onTriggerFocus}
        onBlur={onTriggerBlur}
        onClick={onTriggerClick}
      >
        <span className="ov-inspect-art">
          {showPicture ? (
            <img className="ov-inspect-thumbnail" src={src} alt="" loading="lazy" decoding="async" onError={() => setFailedSrc(src)} />
          ) : (
            PLACEHOLDER_GLYPH
          )}
        </span>
        {showName && <span className="ov-inspect-label">{item.name}</span>}
      </button>
      {open && (
        <Dialog.Root open modal={false} onOpenChange={(next) => !next && close()}>
          <Dialog.Portal>
            <Dialog.Content
              ref={setFrame}
              id={frameId}
              className="ov-item-inspection"
              aria-label={text("itemDetails", { name: item.name })}
              aria-labelledby={undefined}
              aria-describedby={undefined}
              style={{ left: position.left, top: position.top }}
              onOpenAutoFocus={(event) => event.preventDefault()}
              onCloseAutoFocus={onCloseAutoFocus}
              onPointerDownOutside={(event) => {
                if (event.target instanceof Node && triggerRef.current?.contains(event.target)) event.preventDefault();
              }}
              onFocusOutside={(event) => event.preventDefault()}
              onPointerEnter={cancelClose}
              onPointerLeave={leave}
              onFocus={cancelClose}
              onBlur={onFrameBlur}
            >
              <button type="button" className="ov-inspect-close" aria-label={text("close")} onClick={close}>
                {CLOSE_GLYPH}
              </button>
              <Dialog.Title className={cn("ov-inspect-name", quality)}>{item.name}</Dialog.Title>
              <ItemFrame item={item} rolls={rolls} />
            </Dialog.Content>
          </Dialog.Portal>
        </Dialog.Root>
      )}
    </>
  );
}
