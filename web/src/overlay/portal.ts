import { createContext, useContext } from "react";

/** Names the element that receives the floating layers of an enclosing panel; none means the body. @public */
export const PanelPortalContext = createContext<HTMLElement | null>(null);

export function usePanelPortalContainer(): HTMLElement | null {
  return useContext(PanelPortalContext);
}
