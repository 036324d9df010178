import * as TooltipPrimitive from "@radix-ui/react-tooltip";
import { createContext, useContext, type ComponentProps, type ReactElement, type ReactNode } from "react";
import { cn } from "../../lib/utils";
import { usePanelPortalContainer } from "../../overlay/portal";

/** Distance of the hint from its trigger, in pixels. */
const HINT_OFFSET = 4;

const ProviderPresent = createContext(false);

function TooltipProvider(props: ComponentProps<typeof TooltipPrimitive.Provider>) {
  return (
    <ProviderPresent.Provider value={true}>
      <TooltipPrimitive.Provider {...props} />
    </ProviderPresent.Provider>
  );
}

/** A hint's root; without an enclosing provider it gets one of its own, so each hint keeps its own timing. @public */
export function Tooltip(props: ComponentProps<typeof TooltipPrimitive.Root>) {
  const root = <TooltipPrimitive.Root {...props} />;
  return useContext(ProviderPresent) ? root : <TooltipProvider>{root}</TooltipProvider>;
}

/** @public */
export const TooltipTrigger = TooltipPrimitive.Trigger;

/** @public */
export function TooltipContent({ className, sideOffset = HINT_OFFSET, ...props }: ComponentProps<typeof TooltipPrimitive.Content>) {
  const container = usePanelPortalContainer();
  return (
    <TooltipPrimitive.Portal container={container ?? undefined}>
      <TooltipPrimitive.Content sideOffset={sideOffset} className={cn(className)} {...props} />
    </TooltipPrimitive.Portal>
  );
}

export interface TipProps {
  label: ReactNode;
  side?: "top" | "bottom" | "left" | "right";
  align?: "start" | "center" | "end";
  className?: string;
  children: ReactElement;
}

/** The page's hover hint for one trigger, used instead of the native title attribute. */
export function Tip({ label, side = "top", align = "center", className, children }: TipProps) {
  const hasLabel = !(label === null || label === undefined || label === false || label === "");
  return (
    <Tooltip {...(hasLabel ? {} : { open: false })}>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      {hasLabel && (
        <TooltipContent side={side} align={align} className={className}>
          {label}
        </TooltipContent>
      )}
    </Tooltip>
  );
}
