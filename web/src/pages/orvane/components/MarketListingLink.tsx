import { useState, type MouseEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { isInsideHost } from "../../../host/host";
import { orvaneOpenAuth } from "../../../host/host-commands";
import { marketListingUrl } from "../lib/market/market-prices";

export interface ZarnLinkProps {
  url: string;
  children: ReactNode;
  /** When given, a failed opening is reported here instead of on the link's own error line. */
  onOpenFailed?: () => void;
}

/** A link to a page of Zarn's site; inside the host the system browser opens it. */
export function ZarnLink({ url, children, onOpenFailed }: ZarnLinkProps) {
  // Through the hook, so that a mounted link follows a change of language.
  const { t } = useTranslation();
  // Kept once set while the link is mounted.
  const [failed, setFailed] = useState(false);

  function open(event: MouseEvent<HTMLAnchorElement>) {
    if (!isInsideHost()) return;
    event.preventDefault();
    // Any failure, thrown or rejected, shows the error line; the answer itself is not needed.
    new Promise((resolve) => resolve(orvaneOpenAuth(url))).catch(() => (onOpenFailed ? onOpenFailed() : setFailed(true)));
  }

  return (
    <>
      <a href={url} target="_blank" rel="noopener noreferrer" onClick={open}>
        {children}
      </a>
      {failed && <p role="alert">{t("orvane:market.linkError")}</p>}
    </>
  );
}

export function MarketListingLink({ id }: { id: string }) {
  const { t } = useTranslation();
  return <ZarnLink url={marketListingUrl(id)}>{t("orvane:listing.view")}</ZarnLink>;
}
