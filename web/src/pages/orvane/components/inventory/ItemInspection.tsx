import * as Dialog from "@radix-ui/react-dialog";
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type RefObject } from "react";
import { t } from "@/i18n";
import { cn } from "@/lib/utils";
import { baseLine, CLOSE_DELAY_MS, framePlacement, itemBasics, itemStates, showsAffixTierNote, socketEntries } from "../../lib/rolls/item-inspection";
import { DEFAULT_ROLL_SEASON, inspectItemRolls, type ItemRoll } from "../../lib/rolls/item-rolls";
import { itemThumbnailSrc } from "../../lib/workspace/item-thumbnail";
import { sharedTexts } from "../../lib/workspace/shared-texts";
import type { InventoryItem } from "../../lib/ledger/types";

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

/** One analysed line: its label with the natural roll marked, its range, grade and notes. @public */
export function RollLine({ roll }: { roll: ItemRoll }) {
  const grade = roll.grade ?? "";
  const highlighted = roll.amountOffset !== undefined && roll.amountText !== undefined;
  return (
    <div className={cn("ov-inspect-affix", roll.important && "ov-inspect-important")}>
      <bdi>
        {highlighted ? (
          <>
            {roll.label.slice(0, roll.amountOffset)}
            <span className={cn("ov-inspect-roll", grade)}>{roll.amountText}</span>
            {roll.label.slice(roll.amountOffset! + roll.amountText!.length)}
          </>
        ) : (
          roll.label
        )}
      </bdi>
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
      {!highlighted && roll.grade && roll.value !== null && <span className="ov-inspect-note">{SEPARATOR + text("ownRoll", { value: roll.value })}</span>}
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

/** Everything saved about the item: base, basics, lines, states, socket contents and the legend. @public */
export function ItemFrame({ item, rolls }: { item: InventoryItem; rolls: readonly ItemRoll[] }) {
  const base = baseLine(item);
  const basics = itemBasics(item, rolls);
  const states = itemStates(item);
  const sockets = socketEntries(item);
  return (
    <>
      {base !== null && (
        <div className="ov-inspect-base">
          <bdi>{base}</bdi>
        </div>
      )}
      {states.unidentified && <div className="ov-inspect-warning">{text("unidentified")}</div>}
      {basics.length > 0 && (
        <div className="ov-inspect-basics">
          {basics.map((line, index) => (
            <div key={index}>
              <bdi>{line}</bdi>
            </div>
          ))}
        </div>
      )}
      <div className="ov-inspect-affixes">
        {rolls.length === 0 ? <div className="ov-inspect-note">{text("noAffixes")}</div> : rolls.map((roll, index) => <RollLine key={index} roll={roll} />)}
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
              <strong>
                <bdi>{socket.name}</bdi>
              </strong>
              {socket.lines.map((line, lineIndex) => (
                <div key={lineIndex}>
                  <bdi>{line}</bdi>
                </div>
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

/** The open frame's contents; the roll analysis runs only while the frame is shown. */
function OpenFrame({ item, seasonId }: { item: InventoryItem; seasonId: string }) {
  const rolls = useMemo(() => inspectItemRolls(item, seasonId), [item, seasonId]);
  return <ItemFrame item={item} rolls={rolls} />;
}

interface InspectionFrameProps {
  item: InventoryItem;
  seasonId: string;
  open: boolean;
  frameId: string;
  trigger: RefObject<HTMLButtonElement | null>;
  /** Holds the frame's element for the trigger's focus handling. */
  frameRef: RefObject<HTMLDivElement | null>;
  onClose(): void;
  onLeave(): void;
  onStay(): void;
  /** Called when the frame leaves the page with its trigger. */
  onGone(): void;
  onCloseAutoFocus(event: Event): void;
}

/** The item's frame beside its trigger, kept in place while the page scrolls or resizes. */
function InspectionFrame({ item, seasonId, open, frameId, trigger, frameRef, onClose, onLeave, onStay, onGone, onCloseAutoFocus }: InspectionFrameProps) {
  const [position, setPosition] = useState(INITIAL_POSITION);
  const [frame, setFrame] = useState<HTMLDivElement | null>(null);
  const holdFrame = useCallback(
    (node: HTMLDivElement | null) => {
      frameRef.current = node;
      setFrame(node);
    },
    [frameRef],
  );

  const place = useCallback(() => {
    const button = trigger.current;
    if (!button) return;
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPosition(framePlacement(button.getBoundingClientRect(), viewport, frame?.scrollHeight ?? 0));
  }, [trigger, frame]);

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

  // A close timer runs only once the frame has been shown, so the frame's unmounting clears it.
  const gone = useRef(onGone);
  gone.current = onGone;
  useEffect(() => () => gone.current(), []);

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

  function onFrameBlur(event: FocusEvent) {
    const next = event.relatedTarget;
    if (next instanceof Node && (frame?.contains(next) || trigger.current?.contains(next))) return;
    onLeave();
  }

  return (
    <Dialog.Root open={open} modal={false} onOpenChange={(next) => !next && onClose()}>
      <Dialog.Portal>
        <Dialog.Content
          ref={holdFrame}
          id={frameId}
          className="ov-item-inspection"
          aria-label={text("itemDetails", { name: item.name })}
          aria-labelledby={undefined}
          aria-describedby={undefined}
          style={{ left: position.left, top: position.top }}
          onOpenAutoFocus={(event) => event.preventDefault()}
          onCloseAutoFocus={onCloseAutoFocus}
          onPointerDownOutside={(event) => {
            if (event.target instanceof Node && trigger.current?.contains(event.target)) event.preventDefault();
          }}
          onFocusOutside={(event) => event.preventDefault()}
          onPointerEnter={onStay}
          onPointerLeave={onLeave}
          onFocus={onStay}
          onBlur={onFrameBlur}
        >
          <button type="button" className="ov-inspect-close" aria-label={text("close")} onClick={onClose}>
            {CLOSE_GLYPH}
          </button>
          <Dialog.Title className={cn("ov-inspect-name", item.attributes.quality)}>
            <bdi>{item.name}</bdi>
          </Dialog.Title>
          <OpenFrame item={item} seasonId={seasonId} />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

interface TriggerState {
  open: boolean;
  /** The frame is mounted from the first opening on. */
  mounted: boolean;
  pinned: boolean;
  /** A picture that failed to load; the glyph stands in for it. */
  failedSrc: string | null;
}

/** What the trigger's handlers share across renders. */
interface TriggerHandles {
  trigger: RefObject<HTMLButtonElement | null>;
  frame: RefObject<HTMLDivElement | null>;
  closeTimer: ReturnType<typeof setTimeout> | null;
  restoringFocus: boolean;
}

const CLOSED: TriggerState = { open: false, mounted: false, pinned: false, failedSrc: null };

/**
 * Sets a picture's address once its element is in the page. Given as a prop, React would set the
 * address twice on mount (before and after inserting the element), and each setting restarts the
 * picture's loading, which thousands of table rows feel. One callback per address keeps it stable
 * across renders.
 */
const pictureSetters = new Map<string, (image: HTMLImageElement | null) => void>();

function pictureSetter(src: string): (image: HTMLImageElement | null) => void {
  let setter = pictureSetters.get(src);
  if (setter === undefined) {
    setter = (image) => {
      if (image !== null && image.getAttribute("src") !== src) image.src = src;
    };
    pictureSetters.set(src, setter);
  }
  return setter;
}

const newHandles = (): TriggerHandles => ({ trigger: { current: null }, frame: { current: null }, closeTimer: null, restoringFocus: false });

/**
 * The item's button; hovering or focusing it shows the item's frame, a click pins the frame open.
 * Tables hold thousands of these, so the trigger keeps one state and one set of handles, shares its
 * label text with the other triggers, and mounts the frame from its first opening on.
 */
export function ItemInspection({ item, seasonId = DEFAULT_ROLL_SEASON, showName = false }: ItemInspectionProps) {
  const [state, setState] = useState(CLOSED);
  const [handles] = useState(newHandles);
  const frameId = useId();
  const src = useMemo(() => itemThumbnailSrc(item), [item]);
  const { open, mounted, pinned } = state;

  function cancelClose() {
    if (handles.closeTimer !== null) clearTimeout(handles.closeTimer);
    handles.closeTimer = null;
  }
  function show() {
    cancelClose();
    setState((now) => (now.open && now.mounted ? now : { ...now, open: true, mounted: true }));
  }
  function close() {
    cancelClose();
    setState((now) => ({ ...now, open: false, pinned: false }));
  }
  function leave() {
    if (pinned) return;
    cancelClose();
    handles.closeTimer = setTimeout(() => {
      handles.closeTimer = null;
      setState((now) => ({ ...now, open: false }));
    }, CLOSE_DELAY_MS);
  }

  function onTriggerFocus() {
    if (!handles.restoringFocus) show();
  }
  function onTriggerBlur(event: FocusEvent) {
    if (!(event.relatedTarget instanceof Node && handles.frame.current?.contains(event.relatedTarget))) leave();
  }
  function onTriggerClick() {
    if (pinned) close();
    else {
      setState((now) => ({ ...now, pinned: true }));
      show();
    }
  }
  function onCloseAutoFocus(event: Event) {
    event.preventDefault();
    // Only focus that fell to the page itself goes back to the trigger, without reopening the frame.
    if (document.activeElement !== null && document.activeElement !== document.body) return;
    handles.restoringFocus = true;
    handles.trigger.current?.focus({ preventScroll: true });
    handles.restoringFocus = false;
  }

  const quality = item.attributes.quality;
  const showPicture = src !== null && src !== state.failedSrc;
  return (
    <>
      <button
        ref={handles.trigger}
        type="button"
        className={`ov-inspect-trigger ${showName ? "ov-inspect-named" : "ov-glyph"}${quality ? ` ${quality}` : ""}`}
        aria-label={sharedTexts().filled("orvane:inspection.inspect", "name", item.name)}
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
            <img
              ref={pictureSetter(src)}
              className="ov-inspect-thumbnail"
              alt=""
              loading="lazy"
              decoding="async"
              onError={() => setState((now) => ({ ...now, failedSrc: src }))}
            />
          ) : (
            PLACEHOLDER_GLYPH
          )}
        </span>
        {showName && (
          <span className="ov-inspect-label">
            <bdi>{item.name}</bdi>
          </span>
        )}
      </button>
      {mounted && (
        <InspectionFrame
          item={item}
          seasonId={seasonId}
          open={open}
          frameId={frameId}
          trigger={handles.trigger}
          frameRef={handles.frame}
          onClose={close}
          onLeave={leave}
          onStay={cancelClose}
          onGone={cancelClose}
          onCloseAutoFocus={onCloseAutoFocus}
        />
      )}
    </>
  );
}
